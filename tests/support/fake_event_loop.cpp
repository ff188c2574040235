#include "fake_event_loop.h"

#include <limits>

namespace visor::test {

class FakeTimer : public Timer {
public:
    FakeTimer(FakeEventLoop& loop, std::shared_ptr<FakeEventLoop::TimerSlot> slot)
        : loop_(loop), slot_(std::move(slot)) {}
    ~FakeTimer() override { slot_->alive = false; }
    void setInterval(int ms) override {
        slot_->intervalMs = ms;
        slot_->dueMs = loop_.nowMs() + ms;
    }
    int interval() const override { return slot_->intervalMs; }

private:
    FakeEventLoop& loop_;
    std::shared_ptr<FakeEventLoop::TimerSlot> slot_;
};

std::unique_ptr<Timer> FakeEventLoop::createTimer(std::function<void()> onTick) {
    auto slot = std::make_shared<TimerSlot>();
    slot->onTick = std::move(onTick);
    timers_.push_back(slot);
    return std::make_unique<FakeTimer>(*this, slot);
}

void FakeEventLoop::schedule(long long atMs, std::function<void()> action) {
    actions_.emplace(std::make_pair(atMs < now_ ? now_ : atMs, sequence_++), std::move(action));
}

// Fires the earliest due action or timer tick not later than `notAfter`; false when none.
bool FakeEventLoop::fireNext(long long notAfter) {
    long long best = std::numeric_limits<long long>::max();
    std::shared_ptr<TimerSlot> bestTimer;
    for (auto& t : timers_) {
        if (t->alive && t->intervalMs > 0 && t->dueMs < best) {
            best = t->dueMs;
            bestTimer = t;
        }
    }
    const bool actionFirst = !actions_.empty() && actions_.begin()->first.first <= best;
    if (actionFirst) best = actions_.begin()->first.first;
    if (best > notAfter) return false;
    now_ = best;
    if (actionFirst) {
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        action();
    } else {
        bestTimer->dueMs += bestTimer->intervalMs;
        bestTimer->onTick();
    }
    return true;
}

void FakeEventLoop::runDueNow() {
    while (fireNext(now_)) {
    }
}

void FakeEventLoop::processEvents() {
    ++processes_;
    runDueNow();
}

void FakeEventLoop::waitForEvents() {
    ++waits_;
    if (!fireNext(limitMs)) throw NothingToWaitFor();
    runDueNow();
}

void FakeEventLoop::runUntil(long long untilMs) {
    while (fireNext(untilMs)) {
    }
    if (now_ < untilMs) now_ = untilMs;
}

}  // namespace visor::test
