// The scale strips' ticks and labels and the read-out formats, computed without painting.
#include "graphs/graph_scales.h"

#include <gtest/gtest.h>

namespace visor {
namespace {

std::vector<std::string> labels(const ScaleTicks& t) {
    std::vector<std::string> out;
    for (const auto& tick : t.large) out.push_back(tick.label);
    return out;
}

TEST(ScaleFormat, RoundsToOneDecimalAndDropsAWholeNumbersPoint) {
    struct Case {
        float value;
        const char* scale;
        const char* coordinate;
    };
    const Case cases[] = {
        {80, "80", "80.0"},
        {80.5f, "80.5", "80.5"},
        {0.25f, "0.3", "0.3"},
        {-10, "-10", "-10.0"},
        {-0.04f, "0", "0.0"},
        {0.96f, "1", "1.0"},
        {1234.56f, "1234.6", "1234.6"},
        {0, "0", "0.0"},
        {250.6f, "250.6", "250.6"},
        {99999, "99999", "99999.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatScaleValue(c.value), c.scale) << c.value;
        EXPECT_EQ(FormatCoordinate(c.value), c.coordinate) << c.value;
    }
}

TEST(ScaleFormat, FloatTextReadsBackAsTheSameFloat) {
    EXPECT_EQ(FloatText(1000), "1000");
    EXPECT_EQ(FloatText(250.6f), "250.6");
    EXPECT_EQ(FloatText(-10), "-10");
    EXPECT_EQ(FloatText(0.1f), "0.1");
}

TEST(ScaleTicks, DefaultRangeLabelsTheVerticalStripFromTheBottomUp) {
    const ScaleTicks v = VerticalScaleTicks(800, 0);
    EXPECT_EQ(labels(v), (std::vector<std::string>{"0", "80", "160", "240", "320", "400", "480", "560", "640",
                                                   "720", "800"}));
    ASSERT_EQ(v.small.size(), 101u);
    EXPECT_EQ(v.small.front(), 0);
    EXPECT_EQ(v.small[1], 8);
    EXPECT_EQ(v.small.back(), 800);
}

TEST(ScaleTicks, DefaultRangeLabelsTheHorizontalStripFromLeftToRight) {
    const ScaleTicks h = HorizontalScaleTicks(6735, 0, 1000);
    EXPECT_EQ(labels(h), (std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600", "700",
                                                   "800", "900", "1000"}));
    EXPECT_EQ(h.large[1].at, 673.5f);
    EXPECT_EQ(h.large.back().at, 6735);
}

// The step accumulates in 32-bit floats: ten steps of 0.1 end above 1, so the last tick is lost.
TEST(ScaleTicks, OddRangesKeepOnlyTheTicksTheFloatLoopReaches) {
    const ScaleTicks unit = VerticalScaleTicks(1, 0);
    EXPECT_EQ(labels(unit),
              (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}));

    // Top value below the bottom value: the labels run from the bottom edge's value down.
    const ScaleTicks inverted = VerticalScaleTicks(0, 800);
    EXPECT_EQ(labels(inverted).front(), "800");
    EXPECT_EQ(labels(inverted).back(), "0");
    EXPECT_EQ(inverted.large.size(), 11u);

    // A horizontal range that does not start at 0 and is not a round number.
    EXPECT_EQ(labels(HorizontalScaleTicks(6735, 250.6f, 260.6f)),
              (std::vector<std::string>{"250.6", "251.6", "252.6", "253.6", "254.6", "255.6", "256.6",
                                        "257.6", "258.6", "259.6", "260.6"}));
}

TEST(ScaleTicks, AStepLostInALargeValueStillEnds) {
    // Steps of 2.56 are lost in 1e8 (floats there are 8 apart): the loop would never move.
    EXPECT_EQ(TickValues(1e8f, 1e8f + 256, 100).size(), 101u);
    EXPECT_TRUE(TickValues(5, 5, 10).empty());
}

// A picked value keeps the digits that tell one pixel from the next.
TEST(ScaleFormat, APickedValueKeepsTheDigitsOfOnePixel) {
    struct Case {
        float value, unitsPerPixel;
        const char* text;
    };
    const Case cases[] = {
        {13.392858f, 1000.0f / 448, "13"},   // the usual view: a pixel is worth two units
        {13.392858f, 100.0f / 448, "13.4"},  // a tenth of the range: tenths
        {13.392858f, 20.0f / 448, "13.39"},
        {13.392858f, 0.5f / 448, "13.393"},
        {599.46094f, -800.0f / 371, "599"},  // the height's sign does not count
        {-0.04f, 1000.0f / 448, "0"},        // no "-0"
        {250, 1000.0f / 448, "250"},
        {1e-9f, 1e-12f, "1e-09"},  // past the float's digits: its shortest text
        {12.5f, 0, "12.5"},        // a view without size: the value as it is
    };
    for (const Case& c : cases) EXPECT_EQ(PickedValueText(c.value, c.unitsPerPixel), c.text) << c.value;
}

TEST(PlaceInside, MovesJustEnoughToLieInsideWhicheverWayTheAxisRuns) {
    struct Case {
        float at, size, start, extent, expected;
    };
    const Case cases[] = {
        {100, 50, 0, 1000, 100},     // inside: stays
        {-10, 50, 0, 1000, 0},       // before the start
        {980, 50, 0, 1000, 950},     // past the end
        {0, -24, 800, -800, 24},     // Y upwards: a text below its top corner, at the bottom edge
        {800, -24, 800, -800, 800},  // at the top edge: inside
        {900, -24, 800, -800, 800},  // above the top
        {500, 2000, 0, 1000, 0},     // longer than the room: at its start
        {-50, 20, -100, 200, -50},   // a range that starts below zero
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlaceInside(c.at, c.size, c.start, c.extent), c.expected)
            << c.at << " " << c.size << " in " << c.start << "+" << c.extent;
}

// The end labels move inside; a neighbour that the move makes them overlap is left out, the
// others keep their places.
TEST(PlaceStripLabels, MovesTheEndsInsideAndLeavesOutWhatTheyWouldCover) {
    struct Case {
        const char* what;
        std::vector<StripLabel> labels, expected;
        float start, extent;
    };
    const Case cases[] = {
        {"all inside: unchanged", {{10, 20}, {50, 20}, {90, 5}}, {{10, 20}, {50, 20}, {90, 5}}, 0, 100},
        {"both ends out, room beside them",
         {{-10, 20}, {50, 20}, {95, 20}},
         {{0, 20}, {50, 20}, {80, 20}},
         0,
         100},
        {"the last one moved over its neighbour",
         {{-10, 20}, {40, 20}, {70, 25}, {100, 25}},
         {{0, 20}, {40, 20}, {70, 25, false}, {75, 25}},
         0,
         100},
        {"the first one moved over its neighbour",
         {{-30, 40}, {20, 20}, {60, 20}},
         {{0, 40}, {20, 20, false}, {60, 20}},
         0,
         100},
        {"Y upwards: the bottom label lifted over the next",
         {{0, -24}, {20, -24}, {40, -24}, {800, -24}},
         {{24, -24}, {20, -24, false}, {40, -24}, {800, -24}},
         800,
         -800},
        {"an overlap of the usual places stays as it was",
         {{0, 30}, {20, 30}, {60, 30}},
         {{0, 30}, {20, 30}, {60, 30}},
         0,
         100},
        {"two labels, both ends", {{-5, 20}, {95, 20}}, {{0, 20}, {80, 20}}, 0, 100},
    };
    for (const Case& c : cases) {
        std::vector<StripLabel> labels = c.labels;
        PlaceStripLabels(labels, c.start, c.extent);
        EXPECT_EQ(labels, c.expected) << c.what;
    }
    std::vector<StripLabel> none;
    PlaceStripLabels(none, 0, 100);
    EXPECT_TRUE(none.empty());
}

// The box below the pointer and beside it, on the side away from the half the pointer is in;
// on the other side of the pointer where that would leave the drawing.
TEST(CoordinateBox, KeepsItsUsualPlaceWhereItFitsAndMovesInsideWhereNot) {
    const PictureCoordinates usual{0, 800, 1000, -800}, tall{0, 3000, 1000, -3000},
        scrolled{2000, 800, 1000, -800};
    // The box in the drawing's units: a tenth of its width, a ninth of its height.
    const auto boxWidth = [](const PictureCoordinates& v) { return v.width / 10; };
    const auto boxHeight = [](const PictureCoordinates& v) { return v.height / 9; };
    const float w = 100, h = -800.0f / 9, h3 = -3000.0f / 9;
    const float mx = 1000.0f / 30, my = 800.0f / 30, my3 = 3000.0f / 30;
    struct Case {
        const char* what;
        PictureCoordinates view;
        float x, y;
        BoxPlace expected;
    };
    const Case cases[] = {
        {"upper half, left half: right of and just below the pointer", usual, 200, 700, {200 + mx, 700 - my}},
        {"right half: left of the pointer", usual, 800, 700, {800 - w - mx, 700 - my}},
        {"lower half, room below: far below", usual, 300, 300, {300 + mx, 300 + h - my}},
        {"lower half near the bottom: above the pointer", usual, 300, 100, {300 + mx, 100 + my - h}},
        {"a tall view at 580: above", tall, 300, 580, {300 + mx, 580 + my3 - h3}},
        {"a tall view at 97: above", tall, 300, 97, {300 + mx, 97 + my3 - h3}},
        {"a tall view at 1000: far below", tall, 300, 1000, {300 + mx, 1000 + h3 - my3}},
        {"a view below zero, at its bottom edge", {0, 100, 1000, -800}, 300, -690, {300 + mx, -690 + my - h}},
        {"scrolled: the left side would leave the drawing", scrolled, 2100, 700, {2100 + mx, 700 - my}},
        {"scrolled, near the right edge: left of the pointer",
         scrolled,
         2950,
         700,
         {2950 - w - mx, 700 - my}},
        {"dragged outside: held inside", usual, 1200, -50, {1000 - w, 0 - h}},
        {"dragged above the top: held inside", usual, -30, 900, {-30 + mx, 800}},
    };
    for (const Case& c : cases) {
        const float bw = boxWidth(c.view), bh = boxHeight(c.view);
        const BoxPlace p = CoordinateBoxPlace(c.x, c.y, c.view, bw, bh);
        EXPECT_NEAR(p.left, c.expected.left, 1e-3) << c.what;
        EXPECT_NEAR(p.top, c.expected.top, 1e-3) << c.what;
        // Wherever it goes, the whole box lies in the drawing.
        EXPECT_GE(p.left, c.view.left - 1e-3) << c.what;
        EXPECT_LE(p.left + bw, c.view.left + c.view.width + 1e-3) << c.what;
        EXPECT_LE(p.top, c.view.top + 1e-3) << c.what;
        EXPECT_GE(p.top + bh, c.view.top + c.view.height - 1e-3) << c.what;
    }
}

}  // namespace
}  // namespace visor
