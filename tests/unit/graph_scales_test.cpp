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

}  // namespace
}  // namespace visor
