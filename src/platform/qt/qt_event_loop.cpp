#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace visor {

namespace {

// A Timer over a precise QTimer. The program may destroy a timer from inside its own tick (the
// message window closes that way), so the QTimer is never deleted under its own signal: the
// wrapper stops it, cuts the connection and leaves the deletion to the event loop.
class QtTimer : public Timer {
public:
    QtTimer(std::function<void()> onTick, ViewRefresh& views) : timer_(new QTimer) {
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [tick = std::move(onTick), &views] {
            tick();
            views.refreshAll();
        });
    }
    ~QtTimer() override {
        if (!timer_) return;
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void setInterval(int ms) override {
        interval_ = ms > 0 ? ms : 0;
        if (!timer_) return;
        if (interval_ == 0)
            timer_->stop();
        else
            timer_->start(interval_);  // start() on a running timer restarts the count
    }
    int interval() const override { return interval_; }

private:
    QPointer<QTimer> timer_;
    int interval_ = 0;
};

}  // namespace

QtEventLoop::QtEventLoop(ViewRefresh& views) : views_(views) { clock_.start(); }

void QtEventLoop::processEvents() {
    views_.refreshAll();
    QCoreApplication::processEvents();
}

void QtEventLoop::waitForEvents() {
    views_.refreshAll();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<Timer> QtEventLoop::createTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimer>(std::move(onTick), views_);
}

long long QtEventLoop::nowMs() const { return clock_.elapsed(); }

long long QtEventLoop::wallClockMs() const { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace visor
