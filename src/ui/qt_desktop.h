// Standard dialogs and desktop facts of the running program, over Qt Widgets.
#pragma once

#include "platform/desktop.h"
#include "ui/view_refresh.h"

namespace visor {

class QtDesktop : public Desktop {
public:
    explicit QtDesktop(ViewRefresh& views);

    void messageBox(const std::string& text, int style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    ScreenSize screenSize() const override;
    void setBusyCursor(bool busy) override;
    [[noreturn]] void terminate() override;

private:
    ViewRefresh& views_;
    bool busy_ = false;
};

}  // namespace visor
