/*
 * Incoming bytes gather in one buffer that Add, SilenceDeadline and OnSilence share. Each arrival
 * moves the deadline on, and the caller must call OnSilence once it has passed. Only the end of
 * the buffer is tested, so stray bytes in front do not hide a request.
 */
#include "frame_detector.h"

namespace plcsim {
namespace {

constexpr std::size_t KEEP = 64;  // more than any frame: older bytes can never start one

// A last byte equal to the XOR of the others brings the total to 0: 01 02 03 gives 1 ^ 2 ^ 3 = 0.
bool TailXorsToZero(const Bytes& buffer, std::size_t length) {
    if (buffer.size() < length) return false;
    std::uint8_t x = 0;
    for (std::size_t i = buffer.size() - length; i < buffer.size(); ++i) x ^= buffer[i];
    return x == 0;
}

}  // namespace

std::vector<Request> FrameDetector::Add(const std::uint8_t* bytes, std::size_t count, Clock::time_point now) {
    std::vector<Request> complete;
    if (count > 0) lastByte_ = now;
    for (std::size_t i = 0; i < count; ++i) {
        buffer_.push_back(bytes[i]);
        if (TailXorsToZero(buffer_, LONG_FRAME)) {
            complete.push_back({Bytes(buffer_.end() - LONG_FRAME, buffer_.end()), now});
            buffer_.clear();
        } else if (buffer_.size() > KEEP) {
            buffer_.erase(buffer_.begin());
        }
    }
    return complete;
}

std::optional<Clock::time_point> FrameDetector::SilenceDeadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + silence_;
}

std::optional<Request> FrameDetector::OnSilence(std::size_t& dropped) {
    std::optional<Request> request;
    if (TailXorsToZero(buffer_, SHORT_FRAME)) {
        // Stamped with the last arrival, not the end of the silence.
        request = Request{Bytes(buffer_.end() - SHORT_FRAME, buffer_.end()), lastByte_};
        dropped = buffer_.size() - SHORT_FRAME;
    } else {
        dropped = buffer_.size();
    }
    buffer_.clear();
    return request;
}

}  // namespace plcsim
