// Timers and event processing. The program runs its long work (an exchange, the acquisition loop,
// a modal window) on the user-interface thread; it keeps the interface alive by calling
// processEvents(), and it sleeps in waitForEvents() until the next event (a byte, a timer tick,
// a user action) instead of spinning. Tests implement this interface as a simulated clock.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace visor {

class Timer {
public:
    virtual ~Timer() = default;
    // Sets the period in milliseconds and restarts the count; 0 stops the timer.
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // A deferred timer (EventLoop::createDeferredTimer) runs its tick here, once, when one or more
    // fell due since the last it ran; every other timer ticks by itself and ignores this.
    virtual void catchUp() {}
};

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Handles every event already pending and returns.
    virtual void processEvents() = 0;
    // Sleeps until at least one event arrives, handles it and whatever else is pending, returns.
    virtual void waitForEvents() = 0;
    // The same sleep for a loop that waits on and changed nothing since its last wait: the views
    // are as that wait and the events it handled left them, so none needs a refresh first.
    virtual void keepWaiting() { waitForEvents(); }
    // A periodic timer, stopped at creation; onTick runs on every tick.
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> onTick) = 0;
    // The same for a timer whose tick only sets a flag that later work looks at (the link timer's
    // for the wait in progress, the acquisition timer's for the graph's next sample): it changes
    // nothing on screen, so the event loop need not refresh the views for it.
    virtual std::unique_ptr<Timer> createWaitTimer(std::function<void()> onTick) {
        return createTimer(std::move(onTick));
    }
    // The same for a flag that nothing looks at before an event brings work that needs it (the
    // acquisition timer's, which the next panel reading consults): its ticks wake nobody and run
    // only when that work asks, with Timer::catchUp(), as if the timer had ticked on time. The
    // loop may instead tick it by itself, as the simulated clock does.
    virtual std::unique_ptr<Timer> createDeferredTimer(std::function<void()> onTick) {
        return createWaitTimer(std::move(onTick));
    }
    // Milliseconds on a monotonic clock (the simulated clock in tests).
    virtual long long nowMs() const = 0;
    // Milliseconds since 1970 in UTC, to show when something happened (simulated in tests).
    virtual long long wallClockMs() const = 0;
};

}  // namespace visor
