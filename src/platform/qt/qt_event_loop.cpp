#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdint>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>

#include <ctime>
#endif

namespace visor {

namespace {

#if defined(__linux__)

// The count of a Linux timer file, watched by the event loop. Qt rounds the wait for its own
// timers up to the next whole millisecond, so a 50 ms pause after a reply would end up to a
// millisecond late on every exchange; a timer file wakes the loop on time, to the microsecond.
class TimerFile : public QObject {
public:
    // `afterTick`: runs after each tick (the views' refresh); empty for a tick that changes
    // nothing on screen.
    TimerFile(std::function<void()> onTick, std::function<void()> afterTick)
        : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)), tick_(std::move(onTick)) {
        if (fd_ < 0) return;
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this, after = std::move(afterTick)] {
            std::uint64_t expirations = 0;
            // Ticks missed while the program was busy run once, as a QTimer's would.
            if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations || detached_) return;
            tick_();
            if (after) after();
        });
    }
    ~TimerFile() override {
        delete notifier_;
        if (fd_ >= 0) ::close(fd_);
    }
    TimerFile(const TimerFile&) = delete;
    TimerFile& operator=(const TimerFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    void start(int ms) {
        const timespec period{ms / 1000, (ms % 1000) * 1000000L};
        const itimerspec setting{period, period};  // counted from now, then periodic
        ::timerfd_settime(fd_, 0, &setting, nullptr);
    }
    void stop() {
        const itimerspec off{};
        ::timerfd_settime(fd_, 0, &off, nullptr);
        // A tick already counted but not yet seen must not run after the stop.
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t drained = ::read(fd_, &expirations, sizeof expirations);
    }
    // The owner is gone: no later tick may call into it. The tick being handled, if any, keeps its
    // function until this object is deleted by the event loop.
    void detach() {
        detached_ = true;
        stop();
    }

private:
    int fd_;
    std::function<void()> tick_;
    bool detached_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

#endif

// A Timer over a precise QTimer, or over a timer file where there is one. The program may destroy
// a timer from inside its own tick (the message window closes that way), so the Qt object is
// never deleted under its own signal: the wrapper stops it, cuts it off and leaves the deletion
// to the event loop.
class QtTimer : public Timer {
public:
    QtTimer(std::function<void()> onTick, std::function<void()> afterTick) {
#if defined(__linux__)
        auto* file = new TimerFile(onTick, afterTick);
        if (file->valid()) {
            file_ = file;
            return;
        }
        delete file;
#endif
        timer_ = new QTimer;
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_,
                         [tick = std::move(onTick), after = std::move(afterTick)] {
                             tick();
                             if (after) after();
                         });
    }
    ~QtTimer() override {
#if defined(__linux__)
        if (file_) {
            file_->detach();
            file_->deleteLater();
        }
#endif
        if (!timer_) return;
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void setInterval(int ms) override {
        interval_ = ms > 0 ? ms : 0;
#if defined(__linux__)
        if (file_) {
            if (interval_ == 0)
                file_->stop();
            else
                file_->start(interval_);
            return;
        }
#endif
        if (!timer_) return;
        if (interval_ == 0)
            timer_->stop();
        else
            timer_->start(interval_);  // start() on a running timer restarts the count
    }
    int interval() const override { return interval_; }

private:
#if defined(__linux__)
    QPointer<TimerFile> file_;
#endif
    QPointer<QTimer> timer_;
    int interval_ = 0;
};

// A timer that only reads the clock when asked: no timer file, no wake-up. Its ticks fall on the
// same times as a periodic timer's started at the same moment, and the ticks missed since the
// last catch-up run once, as a periodic timer's missed ticks do.
class DeferredTimer : public Timer {
public:
    DeferredTimer(const QElapsedTimer& clock, std::function<void()> onTick)
        : clock_(clock), tick_(std::move(onTick)) {}

    void setInterval(int ms) override {
        interval_ = ms > 0 ? ms : 0;
        nextNs_ = clock_.nsecsElapsed() + qint64{interval_} * 1'000'000;
    }
    int interval() const override { return interval_; }
    void catchUp() override {
        if (interval_ == 0) return;
        const qint64 now = clock_.nsecsElapsed();
        if (now < nextNs_) return;
        const qint64 period = qint64{interval_} * 1'000'000;
        nextNs_ += ((now - nextNs_) / period + 1) * period;
        tick_();
    }

private:
    const QElapsedTimer& clock_;
    std::function<void()> tick_;
    int interval_ = 0;
    qint64 nextNs_ = 0;
};

}  // namespace

QtEventLoop::QtEventLoop(ViewRefresh& views) : views_(views) { clock_.start(); }

// The acquisition loop calls this after each turn that served a slot, mostly with nothing new to
// show; the screen needs it once a frame at most. Every sleep below refreshes first,
// so nothing the core changed waits longer than that, or than the next sleep.
void QtEventLoop::processEvents() {
    if (tickedInSleep_ || clock_.nsecsElapsed() - refreshedAtNs_ >= FRAME_NS) refreshViews();
    QCoreApplication::processEvents();
}

void QtEventLoop::waitForEvents() {
    refreshViews();
    sleep();
}

void QtEventLoop::keepWaiting() { sleep(); }

// The views come out of a sleep as fresh as at its end: they were refreshed before it, and what
// woke it refreshed what it changed (a widget event through its window, a timer's tick here, once
// for all the ticks handled together: the large displays tick at the same moment).
void QtEventLoop::sleep() {
    const int outer = sleepLevel_;
    sleepLevel_ = QThread::currentThread()->loopLevel();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sleepLevel_ = outer;
    if (tickedInSleep_)
        refreshViews();
    else
        refreshedAtNs_ = clock_.nsecsElapsed();
}

// A tick outside the program's own sleep (the idle main loop, a modal window's loop) refreshes at
// once; nobody else would.
void QtEventLoop::afterTick() {
    if (sleepLevel_ == QThread::currentThread()->loopLevel())
        tickedInSleep_ = true;
    else
        refreshViews();
}

void QtEventLoop::refreshViews() {
    tickedInSleep_ = false;
    views_.refreshAll();
    refreshedAtNs_ = clock_.nsecsElapsed();
}

std::unique_ptr<Timer> QtEventLoop::createTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimer>(std::move(onTick), [this] { afterTick(); });
}

// The wait that looks at the flag refreshes the views before it sleeps again.
std::unique_ptr<Timer> QtEventLoop::createWaitTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimer>(std::move(onTick), nullptr);
}

std::unique_ptr<Timer> QtEventLoop::createDeferredTimer(std::function<void()> onTick) {
    return std::make_unique<DeferredTimer>(clock_, std::move(onTick));
}

long long QtEventLoop::nowMs() const { return clock_.elapsed(); }

long long QtEventLoop::wallClockMs() const { return QDateTime::currentMSecsSinceEpoch(); }

void ChooseEventDispatcher() {
#if defined(__linux__)
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
#endif
}

void ChooseDisplayTransport() {
#if defined(__linux__)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
#endif
}

}  // namespace visor
