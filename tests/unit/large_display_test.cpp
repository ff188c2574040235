// The large displays: the text of the big label as a table, each window's life on the simulated
// clock, and three windows over a running application that follow the panels' readings (the
// reading table test checks them for every panel format: panel_reading_test.cpp).
#include "graphs/large_display.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "fake_event_loop.h"

namespace visor::test {
namespace {

// One row of the table: the bytes to plant, the panel, item and format to ask for, and the text
// they must give. Bytes a row does not list keep the noise value, so reading a wrong panel or
// offset changes the text and fails the row.
struct TextCase {
    const char* name;
    int panel, item;
    std::vector<std::pair<int, int>> bytes;  // (k, value) of that panel's row
    bool byteOnly, hex;
    const char* expected;
};

class LargeDisplayTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LargeDisplayTextTest, ShowsTheChosenValueInItsFormat) {
    const TextCase& c = GetParam();
    PanelReading reading;
    reading.panel = c.panel;
    reading.bytes.fill(0x5A);  // noise around the chosen bytes
    for (auto [k, v] : c.bytes) reading.bytes[k] = v;
    EXPECT_EQ(LargeDisplayText(reading, c.item, c.byteOnly, c.hex), c.expected);
}

// A word is its item's byte plus 256 times the next one: 0x34 + 0x12 * 256 = 4660, and 0x01 + 0x02
// * 256 = 513. The last argument turns a row's name into the test's name, so names must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, LargeDisplayTextTest,
    ::testing::Values(
        TextCase{"WordDecimalLowByteFirst", 0, 0, {{0, 0x34}, {1, 0x12}}, false, false, "4660"},
        TextCase{"WordHex", 0, 0, {{0, 0x34}, {1, 0x12}}, false, true, "1234 h"},
        TextCase{"ByteDecimal", 0, 0, {{0, 0x34}, {1, 0x12}}, true, false, "52"},
        TextCase{"ByteHex", 0, 0, {{0, 0x34}, {1, 0x12}}, true, true, "34 h"},
        TextCase{"HexIsUpperCaseWithoutLeadingZeros", 1, 4, {{4, 0xAB}, {5, 0x00}}, false, true, "AB h"},
        TextCase{"ZeroByteInHexIsOneDigit", 2, 9, {{9, 0}}, true, true, "0 h"},
        TextCase{"ZeroWordInDecimal", 2, 9, {{9, 0}, {10, 0}}, false, false, "0"},
        TextCase{"LargestWordDecimal", 1, 14, {{14, 0xFF}, {15, 0xFF}}, false, false, "65535"},
        TextCase{"LargestWordHex", 1, 14, {{14, 0xFF}, {15, 0xFF}}, false, true, "FFFF h"},
        TextCase{"ItemFifteenAsWordIsItsByteAlone", 0, 15, {{15, 0xC8}}, false, false, "200"},
        TextCase{"ItemFifteenAsWordInHex", 2, 15, {{15, 0xC8}}, false, true, "C8 h"},
        TextCase{"ThirdPanelMiddleItem", 2, 7, {{7, 0x01}, {8, 0x02}}, false, false, "513"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

class LargeDisplayTest : public ::testing::Test {
protected:
    FakeEventLoop loop;
    HeldReadings held{};
    LargeDisplay display{loop, held, LARGE_DISPLAY_RECTS[1]};

    void setWord(int panel, int k, int value) {
        held[panel].bytes[k] = value & 0xFF;
        held[panel].bytes[k + 1] = value >> 8;
    }
    void expectFreshWindow() const {
        const LargeDisplayWindowControls& c = display.controls;
        EXPECT_TRUE(c.window.exists);
        EXPECT_TRUE(c.window.visible);
        EXPECT_FALSE(c.window.modal);
        EXPECT_EQ(c.window.rect, (Rect{120, 2955, 4650, 1905}));
        EXPECT_EQ(c.lbD.caption, "00000");
        ASSERT_EQ(c.cbItem.items.size(), 16u);
        EXPECT_EQ(c.cbItem.items.front(), "0");
        EXPECT_EQ(c.cbItem.items[10], "10");
        EXPECT_EQ(c.cbItem.items.back(), "15");
        EXPECT_EQ(c.cbItem.listIndex, 0);
        EXPECT_EQ(c.cbPanel.items, (std::vector<std::string>{"0", "1", "2"}));
        EXPECT_EQ(c.cbPanel.listIndex, 0);
        EXPECT_FALSE(c.chkByte.checked);
        EXPECT_FALSE(c.chkHex.checked);
    }
};

// The window opens at 1000, so its ticks fall at 1333 and 1666. Each is checked one millisecond
// before and on the tick, which fixes the period at 333 ms counted from the opening.
TEST_F(LargeDisplayTest, OpensOnItemZeroOfPanelZeroAndRefreshesThreeTimesASecond) {
    EXPECT_FALSE(display.controls.window.exists);
    setWord(0, 0, 4660);
    loop.runUntil(1000);  // closed: nothing is read
    EXPECT_EQ(display.controls.lbD.caption, "00000");

    display.Show();
    expectFreshWindow();
    loop.runUntil(1000 + 332);
    EXPECT_EQ(display.controls.lbD.caption, "00000");
    loop.runUntil(1000 + 333);
    EXPECT_EQ(display.controls.lbD.caption, "4660");

    // Whatever the panel holds now shows at the next tick, not before.
    setWord(0, 0, 1234);
    loop.runUntil(1000 + 665);
    EXPECT_EQ(display.controls.lbD.caption, "4660");
    loop.runUntil(1000 + 666);
    EXPECT_EQ(display.controls.lbD.caption, "1234");
}

// One word, 0x0102 at item 6, seen through changing choices: 258 in decimal, 102 in hexadecimal, 2
// as its low byte. Item 7 as a byte is then the word's high byte, 1, since the byte choice stays
// on.
TEST_F(LargeDisplayTest, ChoicesTakeEffectAtTheNextTick) {
    display.Show();
    setWord(1, 6, 0x0102);
    display.SelectPanel(1);
    display.SelectItem(6);
    loop.runUntil(333);
    EXPECT_EQ(display.controls.lbD.caption, "258");
    display.SetHex(true);
    loop.runUntil(666);
    EXPECT_EQ(display.controls.lbD.caption, "102 h");
    display.SetByte(true);
    loop.runUntil(999);
    EXPECT_EQ(display.controls.lbD.caption, "2 h");
    display.SetHex(false);
    display.SelectItem(7);
    loop.runUntil(1332);
    EXPECT_EQ(display.controls.lbD.caption, "1");
}

// The old caption outlives the window, so a tick after closing would show: the word changed to
// 0x1111 would turn "EF h" into "11 h".
TEST_F(LargeDisplayTest, ClosingDiscardsTheChoicesAndReopeningStartsAfresh) {
    display.Show();
    setWord(2, 3, 0xBEEF);
    display.SelectPanel(2);
    display.SelectItem(3);
    display.SetHex(true);
    display.SetByte(true);
    loop.runUntil(333);
    EXPECT_EQ(display.controls.lbD.caption, "EF h");

    display.Close();
    EXPECT_FALSE(display.controls.window.exists);
    EXPECT_FALSE(display.controls.window.visible);
    setWord(2, 3, 0x1111);
    loop.runUntil(2000);
    EXPECT_EQ(display.controls.lbD.caption, "EF h");  // its timer stopped with it

    setWord(0, 0, 7);
    display.Show();
    expectFreshWindow();
    // Reopened at 2000, the window starts a new period, and its first tick is at 2333.
    loop.runUntil(2333);
    EXPECT_EQ(display.controls.lbD.caption, "7");
}

TEST_F(LargeDisplayTest, ShowingAnOpenWindowKeepsItsChoicesAndBringsItToTheFront) {
    display.Show();
    display.SelectItem(5);
    display.SetHex(true);
    const unsigned before = display.controls.window.toFront.asked;
    // The second Show comes in the middle of a period. Had it restarted the timer, the next tick
    // would fall at 533 and the caption would still be "00000" at 333.
    loop.runUntil(200);
    display.Show();
    EXPECT_EQ(display.controls.window.toFront.asked, before + 1);
    EXPECT_EQ(display.controls.cbItem.listIndex, 5);
    EXPECT_TRUE(display.controls.chkHex.checked);
    // The refresh keeps its rhythm.
    loop.runUntil(333);
    EXPECT_EQ(display.controls.lbD.caption, "0 h");
}

// Three windows over the whole application while the loop reads the panels.
class LargeDisplaysInTheAppTest : public AppFixture {
protected:
    // The three panels share station 1 and differ in their base: 0, 16 and 32, one block of 16
    // bytes apart. Panel p therefore shows block p of that station.
    LargeDisplaysInTheAppTest() {
        app.Start();
        port.open();
        for (int p = 0; p < 3; ++p) {
            app.settings.panelStation[p] = 1;
            app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
        }
    }
    // The stop is scheduled before the acquisition starts, because RunAcquisition holds control
    // until it is asked to stop. The time is a point on the simulated clock, not a duration, so a
    // second run in the same test needs a later one.
    void runAcquisitionUntil(long long stopAtMs) {
        loop.schedule(stopAtMs, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    }
    LargeDisplay& display(int n) { return app.graphs.displays[n]; }
};

// The controller's blocks are indexed by station * 256 + block, so these two bytes are items 8 and
// 9 of panel 1. The same word then reads 4660, 1234 h and, as a byte, 34 h.
TEST_F(LargeDisplaysInTheAppTest, ThreeWindowsFollowThePanelsEachInItsOwnFormat) {
    controller.blocks[1 * 256 + 1][8] = 0x34;
    controller.blocks[1 * 256 + 1][9] = 0x12;
    const Rect places[3] = {{1755, 2235, 4650, 1905}, {120, 2955, 4650, 1905}, {120, 5265, 4650, 1905}};
    for (int n = 0; n < 3; ++n) {
        app.ShowLargeDisplay(n);
        EXPECT_TRUE(display(n).controls.window.visible);
        EXPECT_EQ(display(n).controls.window.rect, places[n]);
        display(n).SelectPanel(1);
        display(n).SelectItem(8);
    }
    display(1).SetHex(true);
    display(2).SetByte(true);
    display(2).SetHex(true);

    runAcquisitionUntil(2000);
    EXPECT_EQ(app.panelData[1][8], 0x34);
    EXPECT_EQ(display(0).controls.lbD.caption, "4660");
    EXPECT_EQ(display(1).controls.lbD.caption, "1234 h");
    EXPECT_EQ(display(2).controls.lbD.caption, "34 h");

    // Closing one leaves the others running.
    display(0).Close();
    // Changing the low byte alone moves both remaining formats: 0x1235 as a word and 0x35 as a
    // byte.
    controller.blocks[1 * 256 + 1][8] = 0x35;
    runAcquisitionUntil(4000);
    EXPECT_EQ(display(1).controls.lbD.caption, "1235 h");
    EXPECT_EQ(display(2).controls.lbD.caption, "35 h");
    EXPECT_FALSE(display(0).controls.window.exists);
}

// Block 0 of station 1 feeds panel 0. After the panel is switched off the controller's byte goes
// from 0x10 to 0x20, so a caption of 32 would mean it was still being read.
TEST_F(LargeDisplaysInTheAppTest, APanelSwitchedOffKeepsShowingItsLastValues) {
    controller.blocks[1 * 256 + 0][0] = 0x10;
    app.ShowLargeDisplay(0);
    runAcquisitionUntil(1000);
    EXPECT_EQ(display(0).controls.lbD.caption, "16");

    app.mainForm.SetPanelEnabled(0, false);
    controller.blocks[1 * 256 + 0][0] = 0x20;
    runAcquisitionUntil(3000);
    EXPECT_EQ(display(0).controls.lbD.caption, "16");
    // The value the other panels are reading is not mixed in.
    EXPECT_EQ(app.panelData[0][0], 0x10);
}

// The fill buttons write the panel's bytes without a read: the displays show them at their next
// tick, as the grid does.
TEST_F(LargeDisplaysInTheAppTest, AFillShowsAtTheNextTick) {
    app.ShowLargeDisplay(0);
    display(0).SelectPanel(2);
    display(0).SelectItem(4);
    PanelControls& panel = app.mainForm.controls.panels[2];
    panel.txtFillWord.text = "-2";
    app.mainForm.editing.FillWords(2);
    loop.runUntil(loop.nowMs() + LARGE_DISPLAY_TICK_MS);
    EXPECT_EQ(panel.grDatos.at(5, 3), "-2");
    EXPECT_EQ(display(0).controls.lbD.caption, "65534");
    panel.txtFillByte.text = "7";
    app.mainForm.editing.FillBytes(2);
    loop.runUntil(loop.nowMs() + LARGE_DISPLAY_TICK_MS);
    EXPECT_EQ(display(0).controls.lbD.caption, "1799");
}

}  // namespace
}  // namespace visor::test
