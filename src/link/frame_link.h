// Frame exchange with the controller. A requester fills `frame`, calls SendFrame and at once
// ReceiveFrame; a valid reply leaves its data bytes in `frame.data`. Both waits of ReceiveFrame
// (for the reply, then the pause after it) sleep in the event loop and keep the interface alive.
// A requester that shows the reply takes it as soon as it is checked, with the pause already
// counting: its work and drawing then run while the line must stay quiet anyway, not between the
// reply and the pause nor between the pause and the next request.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/signal.h"
#include "link/link_records.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace visor {

// One exchange as it happened on the line, for whoever watches the traffic.
enum class ExchangeOutcome { Valid, Timeout, BadCheck, PortFailed };
struct ExchangeRecord {
    long long atMs = 0;             // when it ended, on the event loop's clock
    long long sentAtMs = 0;         // when the request went out, on the same clock
    long long sentWallClockMs = 0;  // the same on the wall clock, to show
    long long waitedMs = 0;         // from the request to the whole reply, the timeout or the failure
    int baudRate = 0;               // the line's speed when the request went out
    // Bytes that were waiting before the request went out (a late reply, noise): dropped unread.
    std::vector<std::uint8_t> discarded;
    std::vector<std::uint8_t> request;
    // The reply's bytes; after a timeout, those of it that had arrived (none when nothing came).
    std::vector<std::uint8_t> reply;
    int replyLength = 0;  // the bytes of a whole reply: 7 or 20
    ExchangeOutcome outcome = ExchangeOutcome::Valid;
};

// Whether a reply names its request's controller and, in a long frame, its block. The check byte
// alone accepts any whole reply, also a late one meant for an earlier request: this tells them apart.
inline bool ReplyNamesRequest(int requestId, int requestBlock, int replyId, int replyBlock, bool isShort) {
    return (replyId & 0xFF) == (requestId & 0xFF) &&
           (isShort || (replyBlock & 0xFF) == (requestBlock & 0xFF));
}

class FrameLink {
public:
    FrameLink(SerialPort& port, EventLoop& events, Desktop& desktop);

    // The request frame for `frame`: 7 or 20 bytes ending in the XOR check byte.
    static std::vector<std::uint8_t> BuildFrame(const FrameBuffer& frame);

    void SendFrame();
    // `replyChecked`, when given, is called once the outcome is known (true for a valid reply),
    // at the start of the pause that follows a complete reply, which counts meanwhile; the
    // outcome is also what this returns.
    bool ReceiveFrame(const std::function<void(bool valid)>& replyChecked = nullptr);

    // While the acquisition loop runs, a send failure shows its box once; the same failure again
    // goes to sendFailureRepeated (the error log) until an exchange succeeds or the loop starts
    // again.
    // Outside the loop every failure shows its box.
    void setLoopRunning(bool running);

    FrameBuffer frame;
    LinkSettings settings;
    std::array<std::int16_t, 21> rxBytes{};  // positions 1..20 of the last reply
    bool linkTimerFired = false;

    // The port reported the device unavailable while sending (the port control reopens it).
    Signal<> portUnavailable;
    // A send failure already shown in a box came again while the acquisition loop runs: its line
    // for the error log instead of one more box.
    Signal<const std::string&> sendFailureRepeated;
    // Asked when the port is closed on a send: true when that is a device still gone, just tried
    // again (its failure is logged there, the send shows no box). Set by whoever owns the port.
    std::function<bool()> retryLostDevice;
    // Every exchange as it happened on the line; with nobody connected, nothing is recorded.
    Signal<const ExchangeRecord&> exchangeFinished;

    // How the last exchange ended, and whether its reply named the request's controller and block
    // (for a valid reply; true otherwise). Known once `replyChecked` is called.
    ExchangeOutcome lastOutcome() const { return lastOutcome_; }
    bool replyNamedRequest() const { return replyNamedRequest_; }

    SerialPort& port() { return port_; }
    Timer& linkTimer() { return *linkTimer_; }

private:
    bool reportSendFailure(const PortStatus& status);

    bool finish(bool valid, ExchangeOutcome outcome, std::vector<std::uint8_t> reply);

    // The exchange in progress as its watchers will see it; filled only while someone watches.
    ExchangeRecord current_;
    bool loopRunning_ = false;
    ExchangeOutcome lastOutcome_ = ExchangeOutcome::Valid;
    bool replyNamedRequest_ = true;
    std::optional<PortStatus> failureShown_;  // the send failure last shown in a box by the loop

    SerialPort& port_;
    EventLoop& events_;
    Desktop& desktop_;
    std::unique_ptr<Timer> linkTimer_;
};

}  // namespace visor
