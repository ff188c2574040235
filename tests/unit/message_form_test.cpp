// The self-closing message window on the simulated clock: two seconds, or less with a click, while
// the other timers keep ticking.
#include "shared/message_form.h"

#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "fake_event_loop.h"

namespace visor::test {
namespace {

class MessageWindowTest : public ::testing::Test {
protected:
    FakeEventLoop loop;
    FakeDesktop desktop;
    MessageForm window{loop, desktop};
};

TEST_F(MessageWindowTest, ShowsItsTextAndClosesItselfAfterTwoSeconds) {
    bool shownBeforeTheEnd = false;
    std::string textShown;
    loop.scheduleIn(1999, [&] {
        shownBeforeTheEnd = window.controls.window.visible;
        textShown = window.controls.lbMsg;
    });
    window.ShowModal("Error: El envío falló");
    EXPECT_EQ(loop.nowMs(), 2000);
    EXPECT_TRUE(shownBeforeTheEnd);
    EXPECT_EQ(textShown, "Error: El envío falló");
    EXPECT_FALSE(window.controls.window.visible);
    EXPECT_FALSE(window.controls.window.exists);
}

TEST_F(MessageWindowTest, AClickClosesItAtOnce) {
    loop.scheduleIn(300, [&] { window.Click(); });
    window.ShowModal("Error: El envío falló");
    EXPECT_EQ(loop.nowMs(), 300);
    EXPECT_FALSE(window.controls.window.exists);
}

TEST_F(MessageWindowTest, EachShowingGetsItsFullTwoSeconds) {
    loop.scheduleIn(1500, [&] { window.Click(); });
    window.ShowModal("primero");
    const long long start = loop.nowMs();
    window.ShowModal("segundo");
    EXPECT_EQ(loop.nowMs() - start, 2000) << "no leftover of the first window's timer";
    // A stray click after it has gone changes nothing.
    window.Click();
    EXPECT_FALSE(window.controls.window.visible);
}

TEST_F(MessageWindowTest, OtherTimersKeepTickingWhileItShows) {
    int ticks = 0;
    auto display = loop.createTimer([&] { ++ticks; });
    display->setInterval(333);
    window.ShowModal("Error: El envío falló");
    EXPECT_EQ(ticks, 6);  // 333 .. 1998 ms
}

TEST_F(MessageWindowTest, IsCentredOnTheScreen) {
    window.ShowModal("x");
    const Rect& r = window.controls.window.rect;
    EXPECT_EQ(r.left, desktop.screen.width / 2 - r.width / 2);
    EXPECT_EQ(r.top, static_cast<int>(0.85 * desktop.screen.height / 2 - r.height / 2.0));
}

}  // namespace
}  // namespace visor::test
