// Frame exchange with the controller. A requester fills `frame`, calls SendFrame and at once
// ReceiveFrame; a valid reply leaves its data bytes in `frame.data`. Both waits of ReceiveFrame
// (for the reply, then the pause after it) sleep in the event loop and keep the interface alive.
// A requester that shows the reply takes it as soon as it is checked, before the pause: its
// drawing then runs while the line must stay quiet anyway, not between the pause and the next
// request.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/listeners.h"
#include "link/link_records.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace visor {

class FrameLinkListener {
public:
    virtual ~FrameLinkListener() = default;
    // The port reported the device unavailable while sending (the port control reopens it).
    virtual void portUnavailable() = 0;
    // The port is closed on a send: true when the listener took that as a device still gone and
    // tried to reopen it (its failure is logged there, the send shows no box).
    virtual bool retryLostDevice() { return false; }
    // A send failure already shown in a box came again while the acquisition loop runs: its line
    // for the error log instead of one more box.
    virtual void sendFailureRepeated(const std::string& line) { (void)line; }
};

// One exchange as it happened on the line, for whoever watches the traffic.
enum class ExchangeOutcome { Valid, Timeout, BadCheck, PortFailed };
struct ExchangeRecord {
    long long atMs = 0;  // when it ended, on the event loop's clock
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;  // the reply's bytes; empty after a timeout
    ExchangeOutcome outcome = ExchangeOutcome::Valid;
};

class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;
    virtual void exchangeFinished(const ExchangeRecord& exchange) = 0;
};

class FrameLink {
public:
    FrameLink(SerialPort& port, EventLoop& events, Desktop& desktop);

    // The request frame for `frame`: 7 or 20 bytes ending in the XOR check byte.
    static std::vector<std::uint8_t> BuildFrame(const FrameBuffer& frame);

    void SendFrame();
    // `replyChecked`, when given, is called once the outcome is known (true for a valid reply),
    // before the pause that follows a complete reply; the outcome is also what this returns.
    bool ReceiveFrame(const std::function<void(bool valid)>& replyChecked = nullptr);

    // While the acquisition loop runs, a send failure shows its box once; the same failure again
    // goes to the listeners (the error log) until an exchange succeeds or the loop starts again.
    // Outside the loop every failure shows its box.
    void setLoopRunning(bool running);

    FrameBuffer frame;
    LinkSettings settings;
    std::array<std::int16_t, 21> rxBytes{};  // positions 1..20 of the last reply
    bool linkTimerFired = false;

    Listeners<FrameLinkListener> listeners;
    // Watchers of every exchange; with none, nothing is recorded.
    Listeners<ExchangeObserver> observers;

    SerialPort& port() { return port_; }
    Timer& linkTimer() { return *linkTimer_; }

private:
    bool reportSendFailure(const PortStatus& status);
    bool retryLostDevice();

    bool finish(bool valid, ExchangeOutcome outcome, std::vector<std::uint8_t> reply);

    std::vector<std::uint8_t> lastRequest_;
    bool loopRunning_ = false;
    std::optional<PortStatus> failureShown_;  // the send failure last shown in a box by the loop

    SerialPort& port_;
    EventLoop& events_;
    Desktop& desktop_;
    std::unique_ptr<Timer> linkTimer_;
};

}  // namespace visor
