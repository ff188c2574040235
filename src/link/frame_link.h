// Frame exchange with the controller. A requester fills `frame`, calls SendFrame and at once
// ReceiveFrame; a valid reply leaves its data bytes in `frame.data`. Both waits of ReceiveFrame
// (for the reply, then the pause after it) sleep in the event loop and keep the interface alive.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
};

class FrameLink {
public:
    FrameLink(SerialPort& port, EventLoop& events, Desktop& desktop);

    // The request frame for `frame`: 7 or 20 bytes ending in the XOR check byte.
    static std::vector<std::uint8_t> BuildFrame(const FrameBuffer& frame);

    void SendFrame();
    bool ReceiveFrame();

    FrameBuffer frame;
    LinkSettings settings;
    std::array<std::int16_t, 21> rxBytes{};  // positions 1..20 of the last reply
    bool linkTimerFired = false;

    Listeners<FrameLinkListener> listeners;

    SerialPort& port() { return port_; }
    Timer& linkTimer() { return *linkTimer_; }

private:
    bool reportSendFailure(const PortStatus& status);

    SerialPort& port_;
    EventLoop& events_;
    Desktop& desktop_;
    std::unique_ptr<Timer> linkTimer_;
};

}  // namespace visor
