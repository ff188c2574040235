// The communication error log: created by its first line, at most 256 lines with the newest
// selected, shown without blocking, and emptied by closing it.
#include "link/comm_error_log.h"

#include <gtest/gtest.h>

namespace visor::test {
namespace {

TEST(CommErrorLog, FirstLineCreatesTheWindowAndShowsItWithoutBlocking) {
    CommErrorLog log;
    EXPECT_FALSE(log.controls.window.exists);
    log.LogCommError("El puerto 3 está ocupado o no existe.");
    const auto& c = log.controls;
    EXPECT_TRUE(c.window.exists);
    EXPECT_TRUE(c.window.visible);
    EXPECT_FALSE(c.window.modal);
    EXPECT_EQ(c.List1, std::vector<std::string>{"El puerto 3 está ocupado o no existe."});
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(c.caption, "Error COMM");
    // It keeps its own place on the screen.
    EXPECT_EQ(c.window.rect.left, 1095);
    EXPECT_EQ(c.window.rect.top, 1395);
}

TEST(CommErrorLog, KeepsTheNewest256LinesWithTheLastSelected) {
    const struct {
        int logged;
        std::size_t kept;
        const char* first;
        const char* last;
    } cases[] = {{1, 1, "1", "1"}, {256, 256, "1", "256"}, {257, 256, "2", "257"}, {300, 256, "45", "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        CommErrorLog log;
        for (int i = 1; i <= c.logged; ++i) log.LogCommError(std::to_string(i));
        ASSERT_EQ(log.controls.List1.size(), c.kept);
        EXPECT_EQ(log.controls.List1.front(), c.first);
        EXPECT_EQ(log.controls.List1.back(), c.last);
        EXPECT_EQ(log.controls.selected, static_cast<int>(c.kept) - 1);
        EXPECT_TRUE(log.controls.window.visible);
    }
}

TEST(CommErrorLog, ClosingDiscardsTheLinesAndTheNextLineStartsAfresh) {
    CommErrorLog log;
    log.LogCommError("uno");
    log.LogCommError("dos");
    log.Close();
    EXPECT_FALSE(log.controls.window.exists);
    EXPECT_FALSE(log.controls.window.visible);
    EXPECT_TRUE(log.controls.List1.empty());

    log.LogCommError("tres");
    EXPECT_TRUE(log.controls.window.visible);
    EXPECT_EQ(log.controls.List1, std::vector<std::string>{"tres"});
    EXPECT_EQ(log.controls.selected, 0);
}

// The first line brings the log up without taking the focus; later lines are added where it is,
// neither raised nor activated, however often they come (a closed port logs every exchange).
TEST(CommErrorLog, LinesNeitherRaiseTheLogNorTakeTheFocus) {
    CommErrorLog log;
    log.LogCommError("uno");
    EXPECT_TRUE(log.controls.window.visible);
    EXPECT_FALSE(log.controls.window.activateOnShow);
    log.LogCommError("dos");
    log.LogCommError("tres");
    EXPECT_EQ(log.controls.window.raise.asked, 0u);
    EXPECT_EQ(log.controls.window.toFront.asked, 0u);
    // After "Cerrar" the next line brings it up again, still without the focus.
    log.Close();
    log.LogCommError("cuatro");
    EXPECT_TRUE(log.controls.window.visible);
    EXPECT_FALSE(log.controls.window.activateOnShow);
    EXPECT_EQ(log.controls.window.toFront.asked, 0u);
}

TEST(CommErrorLog, AHiddenButExistingWindowComesUpAgainWithItsLines) {
    CommErrorLog log;
    log.LogCommError("uno");
    log.controls.window.visible = false;  // minimised or covered: the lines are still there
    log.LogCommError("dos");
    EXPECT_TRUE(log.controls.window.visible);
    EXPECT_EQ(log.controls.List1, (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(log.controls.selected, 1);
}

}  // namespace
}  // namespace visor::test
