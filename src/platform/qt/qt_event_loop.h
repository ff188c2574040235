// The event loop of the running program: Qt's own. waitForEvents sleeps in Qt's event dispatcher
// until something happens (a byte on the port, a timer, a user action), so a program waiting for
// a reply uses no CPU. Views are refreshed before every sleep but one that keeps waiting, and after
// the ticks of timers but wait timers (once for all the ticks one sleep handled), so what the core
// changed is on screen while it waits; processEvents refreshes them at most once a frame.
#pragma once

#include <QElapsedTimer>

#include "platform/event_loop.h"
#include "platform/qt/view_refresh.h"

namespace visor {

class QtEventLoop : public EventLoop {
public:
    explicit QtEventLoop(ViewRefresh& views);

    void processEvents() override;
    void waitForEvents() override;
    void keepWaiting() override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    std::unique_ptr<Timer> createWaitTimer(std::function<void()> onTick) override;
    std::unique_ptr<Timer> createDeferredTimer(std::function<void()> onTick) override;
    long long nowMs() const override;
    long long wallClockMs() const override;

private:
    void sleep();
    void afterTick();
    void refreshViews();

    // A screen frame, near enough: how stale processEvents() lets the views become.
    static constexpr qint64 FRAME_NS = 15'000'000;
    ViewRefresh& views_;
    QElapsedTimer clock_;
    qint64 refreshedAtNs_ = -FRAME_NS;
    // The event-loop level of the innermost sleep of this loop, -1 outside any.
    int sleepLevel_ = -1;
    bool tickedInSleep_ = false;
};

// Called before the QApplication is built: on Linux the loop runs on Qt's own event dispatcher
// rather than GLib's, which writes to its wake-up descriptor for every posted event and asks all
// its sources in four passes on every turn; an exchange posts and sleeps several times, and that
// was a sixth of the program's CPU while polling. QT_NO_GLIB set to anything, even empty, is the
// user's to choose.
void ChooseEventDispatcher();

// Called before the QApplication is built, by the program with windows: on X11 the windows' pixels
// go to the display through the connection rather than through memory shared with it. With shared
// memory Qt waits for a round trip to the display before it paints again over what it last sent,
// and the memory panels repaint the same few cells on every exchange: the wait cost two to three
// wake-ups of the program an exchange, more than sending the few cells' pixels does. The display
// keeps the window's picture either way. QT_XCB_NO_MITSHM set to anything is the user's to choose.
void ChooseDisplayTransport();

}  // namespace visor
