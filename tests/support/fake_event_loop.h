// A simulated clock: timers and scheduled actions fire at virtual times, so a 700 ms timeout costs
// microseconds of test time and a test can assert how long an exchange took.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/event_loop.h"

namespace visor::test {

// Thrown when the program waits with nothing left that could wake it: a real program would hang.
struct NothingToWaitFor : std::runtime_error {
    NothingToWaitFor() : std::runtime_error("waitForEvents with no timer running and nothing scheduled") {}
};

class FakeEventLoop : public EventLoop {
public:
    void processEvents() override;
    void waitForEvents() override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    long long nowMs() const override { return now_; }
    // The simulated clock started at 2026-12-22 12:00:00 UTC.
    long long wallClockMs() const override { return 1797940800000LL + now_; }

    // Runs `action` when the virtual clock reaches `atMs` (inside a wait or processEvents).
    void schedule(long long atMs, std::function<void()> action);
    void scheduleIn(long long delayMs, std::function<void()> action) {
        schedule(now_ + delayMs, std::move(action));
    }

    // Advances the clock to `untilMs`, firing everything due on the way.
    void runUntil(long long untilMs);

    int waitCount() const { return waits_; }
    int processCount() const { return processes_; }
    // Stops a test that loops for ever: waitForEvents throws once the clock passes this time.
    long long limitMs = 24LL * 3600 * 1000;

private:
    friend class FakeTimer;
    struct TimerSlot {
        int intervalMs = 0;
        long long dueMs = 0;
        std::function<void()> onTick;
        bool alive = true;
    };
    bool fireNext(long long notAfter);
    void runDueNow();

    long long now_ = 0;
    long long sequence_ = 0;
    std::multimap<std::pair<long long, long long>, std::function<void()>> actions_;
    std::vector<std::shared_ptr<TimerSlot>> timers_;
    int waits_ = 0;
    int processes_ = 0;
};

}  // namespace visor::test
