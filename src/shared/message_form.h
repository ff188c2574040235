// The self-closing message window: one line on a red panel, modal, gone after 2000 ms or on a
// click. Other timers keep running while it shows because the wait processes events.
#pragma once

#include <memory>
#include <string>

#include "forms/controls.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace visor {

constexpr int MESSAGE_WINDOW_MS = 2000;

struct MessageWindowControls {
    WindowState window{false, false, true, Rect{0, 0, 4980, 1635}};
    std::string lbMsg;
    bool operator==(const MessageWindowControls&) const = default;
};

class MessageForm {
public:
    MessageForm(EventLoop& events, Desktop& desktop);
    // Shows `text` centred and modally; returns when the window has closed.
    void ShowModal(const std::string& text);
    void Click();  // a click on the text closes the window

    MessageWindowControls controls;

private:
    void close();

    EventLoop& events_;
    Desktop& desktop_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace visor
