// Opening the serial port from LinkSettings, the port menu items and the serial settings dialog
// "Comunicación Serie". The dialog's option and scroll-bar handlers write straight into
// LinkSettings; the port is touched only by OpenPort. Failures of the opening go to the error log.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "forms/controls.h"
#include "forms/signal.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace visor {

// The range of the two timing scroll bars, in milliseconds.
constexpr ScrollBar TIMING_SCROLL_BAR{-150, 400, 10, 1, 0};

struct ComPlcWindowControls {
    std::string caption = "Comunicación Serie";
    WindowState window{false, false, true, Rect{0, 0, 4515, 2970}};
    std::array<OptionButton, 6> opComm{OptionButton{"1"}, OptionButton{"2", true}, OptionButton{"3"},
                                       OptionButton{"4"}, OptionButton{"5"},       OptionButton{"6"}};
    std::array<OptionButton, 4> opBaudios{OptionButton{"1200"}, OptionButton{"2400"},
                                          OptionButton{"4800", true}, OptionButton{"9600"}};
    std::array<OptionButton, 2> opPalabra{OptionButton{"7"}, OptionButton{"8", true}};
    std::array<OptionButton, 2> opStopBit{OptionButton{"1"}, OptionButton{"2", true}};
    std::array<OptionButton, 2> opDTR{OptionButton{"0", true}, OptionButton{"1"}};
    std::array<OptionButton, 4> opParidad{OptionButton{"E", true}, OptionButton{"O"}, OptionButton{"N"},
                                          OptionButton{"0"}};
    Label lbDelay{"000"};
    ScrollBar adjDelay = TIMING_SCROLL_BAR;
    Label lbTimeOut{"000"};
    ScrollBar adjTimeOut = TIMING_SCROLL_BAR;
    Button cmdAceptar{"&Aceptar"};
    bool operator==(const ComPlcWindowControls&) const = default;
};

// The About box shown on a double click of the credits label.
extern const char* const ABOUT_TITLE;
extern const char* const ABOUT_TEXT;
extern const char* const CREDITS_LABEL;

class PortControl {
public:
    PortControl(FrameLink& link, CommErrorLog& log, EventLoop& events, Desktop& desktop);
    ~PortControl();
    PortControl(const PortControl&) = delete;
    PortControl& operator=(const PortControl&) = delete;

    void OpenPort();
    void SelectComPort(int n);
    void SelectProfileA();  // "Puerto &A": 2 stop bits, even parity
    void SelectProfileB();  // "Puerto &B": 1 stop bit, no parity
    // A port that is not open is taken as a device still to come: every send tries to open it
    // again, quietly, as after a device that went away. For a program without windows, which has
    // nobody to open it.
    void AwaitDevice();

    // "&Seteos": shows the dialog modally; returns when it is hidden or closed.
    void ShowSettingsDialog();
    // Dialog events.
    void Activate();
    void OptionClicked_opComm(int i);
    void OptionClicked_opBaudios(int i);
    void OptionClicked_opDTR(int i);
    void OptionClicked_opPalabra(int i);
    void OptionClicked_opParidad(int i);
    void OptionClicked_opStopBit(int i);
    void ScrollChanged_adjDelay(int value);
    void ScrollChanged_adjTimeOut(int value);
    void Aceptar();
    void WindowClosed();  // the window's own close command: the port stays closed
    void Label1DoubleClick();

    ComPlcWindowControls controls;
    // The port chosen by number (the main window ticks its port menu item).
    Signal<int> portSelected;

private:
    void logFailure(const PortStatus& status);
    void portUnavailable();
    bool retryLostDevice();
    void applySettingsAndOpen();

    FrameLink& link_;
    CommErrorLog& log_;
    EventLoop& events_;
    Desktop& desktop_;
    // The device went away under a send and has not opened since: sends keep trying it.
    bool deviceLost_ = false;
    // Retries after the first failed reopening log nothing: the log says once that it is gone.
    bool quiet_ = false;
    Connection unavailable_, repeatedFailures_;
};

}  // namespace visor
