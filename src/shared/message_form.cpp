#include "shared/message_form.h"

#include "shared/center_form.h"

namespace visor {

MessageForm::MessageForm(EventLoop& events, Desktop& desktop) : events_(events), desktop_(desktop) {}

void MessageForm::ShowModal(const std::string& text) {
    controls.lbMsg = text;
    controls.window.exists = true;
    CenterForm(controls.window.rect, desktop_);
    // A fresh window gets a fresh two-second timer.
    timer_ = events_.createTimer([this] { close(); });
    timer_->setInterval(MESSAGE_WINDOW_MS);
    controls.window.visible = true;
    while (controls.window.visible) events_.waitForEvents();
    timer_.reset();
}

void MessageForm::Click() { close(); }

void MessageForm::close() {
    if (timer_) timer_->setInterval(0);
    controls.window.visible = false;
    controls.window.exists = false;
}

}  // namespace visor
