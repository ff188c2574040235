// One simulated controller: its identifier, its line speed, its two memory spaces and the answer it
// gives to a request frame. Some of the memory moves by itself with time, so panels and curves move:
//   block 0, bytes 0..1  counter word (low byte first), +1 every 100 ms, counting on from a written value
//   block 0, bytes 2..3  slow sine word, 100..700 over 20 s
//   block 0, byte 4      bit 0 toggles every second (the other bits keep what was written)
//   command 8            16 bytes of moving values (sawtooth, triangle, sines)
// Everything else holds what was last written, starting from a recognisable pattern.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace plcsim {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int LONG_FRAME = 20;
constexpr int SHORT_FRAME = 7;
constexpr int SPACE_SIZE = 256 * 16;
constexpr int STATUS_BLOCK = 128;
constexpr std::uint8_t WRITE_CONFIRMED = 0xAA;

enum Command : std::uint8_t {
    CMD_GRAPH = 8,
    CMD_WRITE_A = 10,
    CMD_READ_A = 11,
    CMD_WRITE_B = 26,
    CMD_READ_B = 27,
};

// XOR of all bytes; 0 for a correct frame.
std::uint8_t XorOf(const Bytes& bytes);

class SimController {
public:
    SimController(int id, int baud, Clock::time_point start);

    int id() const { return id_; }
    int baud() const { return baud_; }

    // The reply to a request of 7 or 20 bytes whose XOR is 0: same length and layout, the request's
    // identifier, command and block, the data, a correct check byte. Nothing for an unknown command.
    // With `confirmWrites` false a write is refused: not applied, data byte 0 of the reply is 0.
    std::optional<Bytes> Answer(const Bytes& request, Clock::time_point now, bool confirmWrites);

    // A short description of what the request asks, for the log.
    static const char* Describe(std::uint8_t command);

    const std::array<std::uint8_t, SPACE_SIZE>& spaceA() const { return spaceA_; }

private:
    void Advance(Clock::time_point now);
    void GraphChannel(Clock::time_point now, std::uint8_t* out) const;

    int id_;
    int baud_;
    Clock::time_point start_;
    long ticksApplied_ = 0;  // 100 ms steps already added to the counter
    std::array<std::uint8_t, SPACE_SIZE> spaceA_{};
    std::array<std::uint8_t, SPACE_SIZE> spaceB_{};
};

}  // namespace plcsim
