// Cuts the byte stream from the monitor into request frames. A long request is complete as soon as
// the last 20 bytes XOR to 0; a short one when the line falls silent and the last 7 bytes XOR to 0.
// Whatever is left when the line falls silent is dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "sim_controller.h"

namespace plcsim {

struct Request {
    Bytes bytes;
    Clock::time_point lastByte;  // when its last byte arrived
};

class FrameDetector {
public:
    explicit FrameDetector(Clock::duration silence) : silence_(silence) {}

    // Adds bytes that arrived at `now`; returns the long requests they completed.
    std::vector<Request> Add(const std::uint8_t* bytes, std::size_t count, Clock::time_point now);

    // When the line counts as silent, if bytes are waiting.
    std::optional<Clock::time_point> SilenceDeadline() const;

    // Call once the silence deadline has passed: a short request, or nothing (the bytes are dropped).
    // `dropped` receives the number of bytes thrown away.
    std::optional<Request> OnSilence(std::size_t& dropped);

private:
    Clock::duration silence_;
    Bytes buffer_;
    Clock::time_point lastByte_{};
};

}  // namespace plcsim
