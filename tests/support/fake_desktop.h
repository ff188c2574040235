// Dialogs answered from a script and recorded for assertions.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace visor::test {

struct ShownMessage {
    std::string text;
    int style;
    std::string title;
};

struct InputRequest {
    std::string prompt, title, defaultAnswer;
};

// Not a std::exception: the acquisition loop's guard of its slots must not catch the program's end.
struct Terminated {};

class FakeDesktop : public Desktop {
public:
    void messageBox(const std::string& text, int style, const std::string& title) override {
        messages.push_back({text, style, title});
    }
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override {
        inputs.push_back({prompt, title, defaultAnswer});
        if (answers.empty()) return "";
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    ScreenSize screenSize() const override { return screen; }
    void setBusyCursor(bool busy) override { busyCursorChanges.push_back(busy); }
    [[noreturn]] void terminate() override { throw Terminated(); }

    std::vector<ShownMessage> messages;
    std::vector<InputRequest> inputs;
    std::deque<std::string> answers;
    std::vector<bool> busyCursorChanges;
    ScreenSize screen{1920 * 15, 1080 * 15};
};

}  // namespace visor::test
