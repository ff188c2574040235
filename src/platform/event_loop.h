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
    // Milliseconds on a monotonic clock (the simulated clock in tests).
    virtual long long nowMs() const = 0;
    // Milliseconds since 1970 in UTC, to show when something happened (simulated in tests).
    virtual long long wallClockMs() const = 0;
};

}  // namespace visor
