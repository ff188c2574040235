// The program's timers over the real event loop: they tick until stopped, a restart counts afresh,
// a stop drops a tick already due, a timer may be destroyed from inside its own tick, and a wait
// that keeps waiting refreshes no view, and the ticks one sleep handles refresh the views once; a
// deferred timer wakes nobody and ticks when asked.
// Only the order of events is checked, never how long anything took.
#include "platform/qt/qt_event_loop.h"

#include <QtTest>
#include <memory>

#include "platform/qt/view_refresh.h"

using namespace visor;

namespace {

// Views that only count their refreshes.
struct CountedViews {
    ViewRefresh views;
    int refreshes = 0;
    CountedViews() {
        views.add([this] { ++refreshes; });
    }
};

}  // namespace

class QtEventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void aTimerTicksUntilStoppedAndEachTickRefreshesTheViews() {
        CountedViews counted;
        int& refreshes = counted.refreshes;
        QtEventLoop events(counted.views);
        int ticks = 0;
        auto timer = events.createTimer([&] { ++ticks; });
        timer->setInterval(2);
        while (ticks < 3) events.waitForEvents();
        QCOMPARE(timer->interval(), 2);
        timer->setInterval(0);
        QCOMPARE(timer->interval(), 0);
        const int stoppedAt = ticks;
        const int refreshesAtStop = refreshes;
        QTest::qWait(20);
        QCOMPARE(ticks, stoppedAt);
        // One refresh after each tick, one before each sleep.
        QVERIFY(refreshesAtStop >= 2 * 3);
    }

    void theTicksOneSleepHandlesRefreshTheViewsOnce() {
        CountedViews counted;
        QtEventLoop events(counted.views);
        int ticks = 0;
        auto first = events.createTimer([&] { ++ticks; });
        auto second = events.createTimer([&] { ++ticks; });
        first->setInterval(1);
        second->setInterval(1);
        QThread::msleep(5);  // both due before the sleep looks
        events.keepWaiting();
        first->setInterval(0);
        second->setInterval(0);
        QCOMPARE(ticks, 2);
        QCOMPARE(counted.refreshes, 1);
    }

    // Qt's own loop (the idle program, a modal window) stands for no sleep of the program's.
    void aTickOutsideTheProgramsSleepRefreshesAtOnce() {
        CountedViews counted;
        QtEventLoop events(counted.views);
        int ticks = 0;
        auto timer = events.createTimer([&] { ++ticks; });
        timer->setInterval(1);
        QTRY_VERIFY(ticks >= 2);
        timer->setInterval(0);
        QCOMPARE(counted.refreshes, ticks);
    }

    void aWaitTimersTickLeavesTheRefreshToTheWait() {
        CountedViews counted;
        int& refreshes = counted.refreshes;
        QtEventLoop events(counted.views);
        bool fired = false;
        auto timer = events.createWaitTimer([&] { fired = true; });
        timer->setInterval(2);
        int waits = 0;
        for (; !fired; ++waits) events.waitForEvents();
        timer->setInterval(0);
        QCOMPARE(refreshes, waits);  // one before each sleep, none for the tick
    }

    void aWaitThatKeepsWaitingRefreshesOnlyBeforeItsFirstSleep() {
        CountedViews counted;
        int& refreshes = counted.refreshes;
        QtEventLoop events(counted.views);
        int ticks = 0;
        auto timer = events.createWaitTimer([&] { ++ticks; });
        timer->setInterval(1);
        events.waitForEvents();
        while (ticks < 3) events.keepWaiting();
        timer->setInterval(0);
        QCOMPARE(refreshes, 1);
    }

    // It reads the clock when asked and never wakes a sleep: a sleep ends for the wait timer.
    void aDeferredTimerWakesNobodyAndRunsTheTicksMissedOnceWhenAsked() {
        ViewRefresh views;
        QtEventLoop events(views);
        int ticks = 0;
        auto deferred = events.createDeferredTimer([&] { ++ticks; });
        deferred->setInterval(1);
        QCOMPARE(deferred->interval(), 1);
        bool woke = false;
        auto waker = events.createWaitTimer([&] { woke = true; });
        waker->setInterval(20);
        while (!woke) events.waitForEvents();
        waker->setInterval(0);
        QCOMPARE(ticks, 0);
        deferred->catchUp();  // some twenty ticks fell due
        QCOMPARE(ticks, 1);
        deferred->setInterval(0);
        QThread::msleep(3);
        deferred->catchUp();
        QCOMPARE(ticks, 1);
    }

    void aDeferredTimerCountsAfreshFromARestart() {
        ViewRefresh views;
        QtEventLoop events(views);
        int ticks = 0;
        auto deferred = events.createDeferredTimer([&] { ++ticks; });
        deferred->setInterval(400);
        deferred->catchUp();
        QCOMPARE(ticks, 0);  // not yet due
        QThread::msleep(250);
        deferred->setInterval(400);
        QThread::msleep(250);  // 500 ms since the start, 250 since the restart
        deferred->catchUp();
        QCOMPARE(ticks, 0);
        QThread::msleep(200);
        deferred->catchUp();
        QCOMPARE(ticks, 1);
    }

    void aStopDropsATickThatIsAlreadyDue() {
        ViewRefresh views;
        QtEventLoop events(views);
        int ticks = 0;
        auto timer = events.createTimer([&] { ++ticks; });
        timer->setInterval(1);
        QThread::msleep(5);  // due, not yet handled
        timer->setInterval(0);
        QTest::qWait(10);
        QCOMPARE(ticks, 0);
    }

    void aTimerDestroyedInItsOwnTickNeverTicksAgain() {
        ViewRefresh views;
        QtEventLoop events(views);
        int ticks = 0;
        std::unique_ptr<Timer> timer;
        timer = events.createTimer([&] {
            ++ticks;
            timer.reset();
        });
        timer->setInterval(1);
        while (timer) events.waitForEvents();
        QTest::qWait(10);
        QCOMPARE(ticks, 1);
    }
};

QTEST_GUILESS_MAIN(QtEventLoopTest)
#include "qt_event_loop_test.moc"
