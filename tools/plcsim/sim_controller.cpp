#include "sim_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace plcsim {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int LOW_MEMORY_BLOCKS = 44;
constexpr auto TICK = std::chrono::milliseconds(100);

double SecondsSince(Clock::time_point start, Clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

}  // namespace

std::uint8_t XorOf(const Bytes& bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    return x;
}

SimController::SimController(int id, int baud, Clock::time_point start)
    : id_(id), baud_(baud), start_(start) {
    // Low memory: every byte holds its own address (low 8 bits), so a panel shows where it looks.
    for (int a = 0; a < LOW_MEMORY_BLOCKS * 16; ++a) spaceA_[a] = static_cast<std::uint8_t>(a & 0xFF);
    // Block 1 names the controller, for the ASCII column and to tell several controllers apart.
    char name[17];
    std::snprintf(name, sizeof name, "PLC %3u simulado", static_cast<unsigned>(id) & 0xFFu);
    std::memcpy(&spaceA_[16], name, 16);
    // The live bytes of block 0 start from zero.
    for (int a = 0; a < 5; ++a) spaceA_[a] = 0;
    // The rest of the first space: every byte holds its block number; the second space 255 - block.
    for (int a = LOW_MEMORY_BLOCKS * 16; a < SPACE_SIZE; ++a) spaceA_[a] = static_cast<std::uint8_t>(a >> 4);
    for (int a = 0; a < SPACE_SIZE; ++a) spaceB_[a] = static_cast<std::uint8_t>(255 - (a >> 4));
    // Peripheral status: printer and display messages loaded (0xAA 0x55 at 6..7 and 11..12). Bytes
    // 13, 14 and 15 all hold 0x50, so the end pointer reads 0x5050 whether it is taken from bytes
    // 13..14 or 14..15 (low byte first).
    std::uint8_t* status = &spaceA_[STATUS_BLOCK * 16];
    std::memset(status, 0, 16);
    status[6] = 0xAA;
    status[7] = 0x55;
    status[11] = 0xAA;
    status[12] = 0x55;
    status[13] = status[14] = status[15] = 0x50;
}

void SimController::Advance(Clock::time_point now) {
    const long ticks = static_cast<long>((now - start_) / TICK);
    if (ticks > ticksApplied_) {
        const long added = ticks - ticksApplied_;
        const unsigned counter = (spaceA_[0] | (spaceA_[1] << 8)) + static_cast<unsigned>(added);
        spaceA_[0] = static_cast<std::uint8_t>(counter & 0xFF);
        spaceA_[1] = static_cast<std::uint8_t>((counter >> 8) & 0xFF);
        if ((ticks / 10 - ticksApplied_ / 10) % 2 != 0) spaceA_[4] ^= 0x01;
        ticksApplied_ = ticks;
    }
    const double t = SecondsSince(start_, now);
    const long sine = std::lround(400.0 + 300.0 * std::sin(2.0 * PI * t / 20.0));
    spaceA_[2] = static_cast<std::uint8_t>(sine & 0xFF);
    spaceA_[3] = static_cast<std::uint8_t>((sine >> 8) & 0xFF);
}

void SimController::GraphChannel(Clock::time_point now, std::uint8_t* out) const {
    const double t = SecondsSince(start_, now);
    const long ticks = static_cast<long>((now - start_) / TICK);
    out[0] = static_cast<std::uint8_t>((ticks * 4) & 0xFF);  // sawtooth, 6.4 s
    const double phase = std::fmod(t, 10.0) / 10.0;          // triangle, 10 s
    out[1] = static_cast<std::uint8_t>(std::lround(255.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase)));
    for (int k = 2; k < 16; ++k) {
        const double v = 128.0 + 100.0 * std::sin(2.0 * PI * t / (3.0 + k) + k);
        out[k] = static_cast<std::uint8_t>(std::lround(v));
    }
}

std::optional<Bytes> SimController::Answer(const Bytes& request, Clock::time_point now, bool confirmWrites) {
    const bool isLong = request.size() == LONG_FRAME;
    const std::uint8_t command = request[1];
    const int block = isLong ? request[2] : 0;  // short frames reach block 0
    const int first = isLong ? 3 : 2;
    const int count = isLong ? 16 : 4;
    Advance(now);

    Bytes reply = request;
    std::uint8_t* data = &reply[first];
    switch (command) {
        case CMD_READ_A:
            std::memcpy(data, &spaceA_[block * 16], count);
            break;
        case CMD_READ_B:
            std::memcpy(data, &spaceB_[block * 16], count);
            break;
        case CMD_WRITE_A:
        case CMD_WRITE_B:
            if (confirmWrites) {
                auto& space = command == CMD_WRITE_A ? spaceA_ : spaceB_;
                std::memcpy(&space[block * 16], &request[first], count);
                data[0] = WRITE_CONFIRMED;  // the other data bytes echo the request
            } else {
                data[0] = 0;
            }
            break;
        case CMD_GRAPH: {
            std::uint8_t values[16];
            GraphChannel(now, values);
            std::memcpy(data, values, count);
            break;
        }
        default:
            return std::nullopt;
    }
    reply.back() = 0;
    reply.back() = XorOf(reply);
    return reply;
}

const char* SimController::Describe(std::uint8_t command) {
    switch (command) {
        case CMD_READ_A:
            return "read";
        case CMD_WRITE_A:
            return "write";
        case CMD_READ_B:
            return "read B";
        case CMD_WRITE_B:
            return "write B";
        case CMD_GRAPH:
            return "graph channel";
        default:
            return "unknown command";
    }
}

}  // namespace plcsim
