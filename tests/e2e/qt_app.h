// The Qt application the end-to-end tests run in, created on first use: QSerialPort, timers and
// windows need one. Offscreen unless the environment names a platform. Also the timers the tests
// set in its event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace visor::test {

inline void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "visor_e2e_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: it must outlive every test's Qt objects, whatever order statics end in.
    new QApplication(argc, argv);
}

// How long a loop a test runs may take before its watchdog stops it: many times what the longest
// one takes on an idle machine (200 exchanges at 19200 bit/s, 15 s), so that a loaded machine
// never trips it while a loop that would never end still fails its test.
constexpr int LOOP_WATCHDOG_MS = 120000;

// Calls `stop` should `ms` pass while it lives: a loop that never ends fails its test instead of
// hanging the run.
class Watchdog {
public:
    Watchdog(int ms, std::function<void()> stop) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(stop));
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

// Actions run later in the event loop; those still waiting when the list ends die with it.
class LaterActions {
public:
    void after(int ms, std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(action));
        timer->start(ms);
        timers_.push_back(std::move(timer));
    }

private:
    std::vector<std::unique_ptr<QTimer>> timers_;
};

}  // namespace visor::test
