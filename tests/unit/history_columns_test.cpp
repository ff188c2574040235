// The drawing's reduction of a channel to pixel columns, and the time axis: a spike one sample
// long is an extreme of its column among a million samples, a failed read or a pause breaks the
// curve, zoomed in every sample is a column of its own; the axis falls on round local times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/column_extremes.h"
#include "history/time_scale.h"

namespace visor::test {
namespace {

constexpr long long NOON_UTC = 1797940800000LL;  // 2026-12-22 12:00:00 UTC

// One segment of channel 0: `values` 100 ms apart from noon, failed where `failed` says.
HistoryStore Store(const std::vector<int>& values, const std::vector<std::size_t>& failed = {}) {
    HistoryStore store;
    HistorySegment s;
    s.panel = 1;
    s.controller = 1;
    s.channels = {store.channel({1, 1, false, 0}, "")};
    s.values.resize(1);
    s.gaps.resize(1);
    s.signedColumn = {false};
    for (std::size_t i = 0; i < values.size(); ++i) {
        s.times.push_back(NOON_UTC + static_cast<long long>(i) * 100);
        s.values[0].push_back(static_cast<std::uint16_t>(values[i]));
    }
    for (std::size_t f : failed) {
        s.failedRows.push_back(static_cast<std::uint32_t>(f));
        s.gaps[0].push_back(static_cast<std::uint32_t>(f));
    }
    store.segments().push_back(std::move(s));
    return store;
}

TEST(HistoryColumns, ASpikeOfOneSampleShowsAmongAMillion) {
    std::vector<int> values(1000000, 100);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 100 + static_cast<int>(i % 7);
    for (std::size_t spike : {std::size_t{0}, std::size_t{123457}, std::size_t{999999}}) {
        std::vector<int> v = values;
        v[spike] = 4000;
        const HistoryStore store = Store(v);
        const double from = NOON_UTC, to = NOON_UTC + 100000000.0;
        const auto columns = ChannelColumns(store, 0, from, to, 448);
        int high = 0, spikes = 0;
        for (int k = 0; k < 448; ++k) {
            high = std::max(high, columns[static_cast<std::size_t>(k)].max);
            spikes += columns[static_cast<std::size_t>(k)].max == 4000;
            EXPECT_GT(columns[static_cast<std::size_t>(k)].count, 0);
        }
        EXPECT_EQ(high, 4000);
        EXPECT_EQ(spikes, 1);
        EXPECT_EQ(columns[static_cast<std::size_t>(spike * 448 / 1000000)].max, 4000);
    }
}

TEST(HistoryColumns, ZoomedInEverySampleIsAColumnJoinedToTheNext) {
    const HistoryStore store = Store({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // One second from 0.2 s on, 100 columns: each sample 10 columns from the next.
    const auto columns = ChannelColumns(store, 0, NOON_UTC + 200.0, NOON_UTC + 1200.0, 100);
    std::vector<int> shown;
    for (int k = 0; k < 100; ++k) {
        const ColumnExtremes& c = columns[static_cast<std::size_t>(k)];
        if (c.count == 0) continue;
        EXPECT_EQ(k % 10, 0);
        EXPECT_EQ(c.count, 1);
        EXPECT_TRUE(c.joinsPrevious);
        EXPECT_EQ(c.previousColumn, k == 0 ? -1 : k - 10);  // the first joins the sample before
        shown.push_back(c.first);
    }
    EXPECT_EQ(shown, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(columns.back().count, 0);  // nothing after the last
    // The sample after the range is where the last stroke goes.
    const auto inside = ChannelColumns(store, 0, NOON_UTC + 200.0, NOON_UTC + 700.0, 50);
    EXPECT_EQ(inside.back().count, 1);
    EXPECT_EQ(inside.back().first, 12);
    EXPECT_EQ(inside.back().previousColumn, 40);
}

TEST(HistoryColumns, AFailedReadOrAPauseBreaksTheCurve) {
    HistoryStore store = Store({1, 2, 0, 4, 5}, {2});
    auto columns = ChannelColumns(store, 0, NOON_UTC, NOON_UTC + 500.0, 5);
    EXPECT_TRUE(columns[1].joinsPrevious);
    EXPECT_EQ(columns[2].count, 0);
    EXPECT_TRUE(columns[2].failure);
    EXPECT_FALSE(columns[3].joinsPrevious);  // nothing drawn across the failed read
    EXPECT_TRUE(columns[4].joinsPrevious);
    // The failed read's zero is no value: not a minimum of a column that holds it.
    columns = ChannelColumns(store, 0, NOON_UTC, NOON_UTC + 500.0, 1);
    EXPECT_EQ(columns[0].min, 1);
    EXPECT_EQ(columns[0].max, 5);
    EXPECT_TRUE(columns[0].failure);
    // A pause past the limit between two reads (the program was stopped): no stroke across it.
    store.segments()[0].times[4] += HISTORY_JOIN_LIMIT_MS + 1;
    columns = ChannelColumns(store, 0, NOON_UTC, NOON_UTC + 500.0 + HISTORY_JOIN_LIMIT_MS, 1000);
    int joined = 0;
    for (const ColumnExtremes& c : columns) joined += c.count > 0 && c.joinsPrevious;
    EXPECT_EQ(joined, 1);  // only 1 -> 2
}

TEST(HistoryColumns, NearestSampleAndRangeSkipFailedReads) {
    const HistoryStore store = Store({1, 2, 0, 4, 5}, {2});
    std::int64_t at = 0;
    int value = 0;
    ASSERT_TRUE(NearestSample(store, 0, NOON_UTC + 140.0, at, value));
    EXPECT_EQ(at, NOON_UTC + 100);
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(NearestSample(store, 0, NOON_UTC + 180.0, at, value));
    EXPECT_EQ(value, 2);  // the failed read at 200 ms has none
    ASSERT_TRUE(NearestSample(store, 0, NOON_UTC + 240.0, at, value));
    EXPECT_EQ(value, 4);
    int low = 0, high = 0;
    ASSERT_TRUE(ValueRange(store, 0, NOON_UTC + 100.0, NOON_UTC + 300.0, low, high));
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 4);
    EXPECT_FALSE(NearestSample(store, 1, NOON_UTC, at, value));
}

TEST(HistoryTimeScale, TicksFallOnRoundLocalTimes) {
    // Half an hour from 13:00 local (UTC+1): labels every five minutes.
    const TimeTicks half = TimeScaleTicks(NOON_UTC, NOON_UTC + 1800000.0, 60, 6);
    EXPECT_EQ(half.step, 300000);
    ASSERT_EQ(half.large.size(), 7u);
    EXPECT_EQ(half.large.front().label, "13:00:00");
    EXPECT_EQ(half.large[1].label, "13:05:00");
    EXPECT_EQ(half.small.size(), 31u);
    // One second: tenths.
    const TimeTicks second = TimeScaleTicks(NOON_UTC + 50.0, NOON_UTC + 1050.0, 0, 6);
    EXPECT_EQ(second.step, 200);
    EXPECT_EQ(second.large.front().label, "12:00:00.2");
    // Across midnight the date comes with the time; a week is labelled at local midnights.
    const double night = NOON_UTC + 11 * 3600000.0;  // 23:00 UTC
    const TimeTicks overnight = TimeScaleTicks(night, night + 4 * 3600000.0, 0, 5);
    EXPECT_EQ(overnight.large.front().label, "22/12 23:00:00");
    EXPECT_EQ(overnight.large[1].label, "23/12 00:00:00");
    const TimeTicks week = TimeScaleTicks(NOON_UTC, NOON_UTC + 7 * 86400000.0, -180, 7);
    EXPECT_EQ(week.step, 86400000);
    EXPECT_EQ(week.large.front().label, "23/12 00:00:00");
    EXPECT_EQ(TimeText(NOON_UTC + 59999.6, 0, 0, false), "12:01:00");
    EXPECT_EQ(DateText(NOON_UTC, 0), "22/12/2026");
    EXPECT_TRUE(TimeScaleTicks(NOON_UTC, NOON_UTC, 0, 5).large.empty());
}

// What "Ir a" takes: a time of the day the view shows, or on a date given before it, in the
// recording's local time (here UTC+1: noon UTC is 13:00).
TEST(HistoryTimeScale, ATimeToGoToIsReadInTheLocalTime) {
    const double HOUR = 3600000.0;
    const struct {
        const char* text;
        double expected;  // -1: no time
    } cases[] = {
        {"13:00", NOON_UTC},
        {"13:00:30", NOON_UTC + 30000},
        {"  3:05 ", NOON_UTC - 10 * HOUR + 5 * 60000},
        {"00:00:00", NOON_UTC - 13 * HOUR},
        {"23/12/2026 01:30", NOON_UTC + 12.5 * HOUR},
        {"1/1/2027 13:00:00", NOON_UTC + 10 * 24 * HOUR},
        {"24:00", -1},
        {"13:60", -1},
        {"13", -1},
        {"13:00:", -1},
        {"13:00 h", -1},
        {"32/12/2026 13:00", -1},
        {"23/12/2026", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double at = 0;
        // The view's middle on 22/12 at 18:00 local.
        const bool read = ParseTimeText(c.text, NOON_UTC + 5 * HOUR, 60, at);
        EXPECT_EQ(read, c.expected >= 0);
        if (read) {
            EXPECT_EQ(at, c.expected);
        }
    }
}

}  // namespace
}  // namespace visor::test
