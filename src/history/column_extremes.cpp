#include "history/column_extremes.h"

#include <algorithm>
#include <cmath>

namespace visor {

namespace {

// The first row of [from, to) at or after `time`.
std::size_t RowAt(const std::vector<std::int64_t>& times, std::size_t from, std::size_t to, double time) {
    return static_cast<std::size_t>(
        std::partition_point(times.begin() + static_cast<long>(from), times.begin() + static_cast<long>(to),
                             [time](std::int64_t t) { return static_cast<double>(t) < time; }) -
        times.begin());
}

struct Previous {
    bool have = false;
    int column = 0, value = 0;
    std::int64_t time = 0;
};

void AddSample(ColumnExtremes& c, int value, std::int64_t time, const Previous& previous) {
    if (c.count == 0) {
        c.min = c.max = c.first = value;
        c.joinsPrevious = previous.have && time - previous.time <= HISTORY_JOIN_LIMIT_MS;
        c.previousColumn = previous.column;
        c.previousValue = previous.value;
    } else {
        c.min = std::min(c.min, value);
        c.max = std::max(c.max, value);
    }
    c.last = value;
    ++c.count;
}

}  // namespace

std::vector<ColumnExtremes> ChannelColumns(const HistoryStore& store, int channel, double from, double to,
                                           int columns) {
    std::vector<ColumnExtremes> out(static_cast<std::size_t>(std::max(columns, 0)) + 1);
    if (columns <= 0 || !(to > from)) return out;
    const double step = (to - from) / columns;
    Previous previous;
    std::size_t lastSegment = static_cast<std::size_t>(-1);
    bool after = false;
    for (const HistoryStore::Place& place : store.places(channel)) {
        const HistorySegment& s = store.segments()[place.segment];
        const auto& times = s.times;
        const std::uint16_t* bits = s.values[place.column].data();
        const bool isSigned = s.signedColumn[place.column];
        const std::vector<std::uint32_t>& gaps = s.gaps[place.column];
        const auto valueOf = [bits, isSigned](std::size_t r) {
            return isSigned ? static_cast<int>(static_cast<std::int16_t>(bits[r]))
                            : static_cast<int>(bits[r]);
        };
        // Only the segment right after the previous one goes on with the curve.
        if (place.segment != lastSegment + 1) previous.have = false;
        lastSegment = place.segment;
        const std::size_t a = RowAt(times, 0, s.rows(), from);
        const std::size_t b = RowAt(times, a, s.rows(), to);
        if (a > 0) {
            // The sample before the range, where the first stroke comes from.
            if (!s.hasValue(place.column, a - 1)) {
                previous.have = false;
            } else {
                previous = {true, -1, valueOf(a - 1), times[a - 1]};
            }
        }
        std::size_t r = a;
        for (int k = 0; k < columns && r < b; ++k) {
            const std::size_t e = k == columns - 1 ? b : RowAt(times, r, b, from + (k + 1) * step);
            if (e == r) continue;
            ColumnExtremes& c = out[static_cast<std::size_t>(k)];
            // The column's runs of good reads between its failed ones, each a plain scan the
            // compiler vectorises.
            const auto run = [&](std::size_t runStart, std::size_t runEnd) {
                int low = valueOf(runStart), high = low;
                for (std::size_t i = runStart + 1; i < runEnd; ++i) {
                    const int v = valueOf(i);
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
                const int count = c.count;
                // Samples on both sides of a failure in one column are one stroke; the failure
                // is marked.
                if (count > 0 && !previous.have) previous = {true, k, c.last, times[runStart]};
                AddSample(c, valueOf(runStart), times[runStart], previous);
                c.min = std::min(c.min, low);
                c.max = std::max(c.max, high);
                c.last = valueOf(runEnd - 1);
                c.count = count + static_cast<int>(runEnd - runStart);
                previous = {true, k, c.last, times[runEnd - 1]};
            };
            auto gap = std::lower_bound(gaps.begin(), gaps.end(), static_cast<std::uint32_t>(r));
            for (std::size_t i = r; i < e;) {
                const std::size_t next = gap != gaps.end() && *gap < e ? *gap : e;
                if (next > i) run(i, next);
                if (next == e) break;
                // A marked cell is no failure: only failed and doubtful reads are marked.
                if (s.failed(next) || s.doubtful(next)) c.failure = true;
                previous.have = false;
                ++gap;
                i = next + 1;
            }
            r = e;
        }
        if (b < s.rows() && !after) {
            after = true;
            ColumnExtremes& c = out.back();
            if (s.hasValue(place.column, b)) AddSample(c, valueOf(b), times[b], previous);
            if (c.count > 0 && !c.joinsPrevious) c = ColumnExtremes{};
        }
        if (after) break;
    }
    return out;
}

bool NearestSample(const HistoryStore& store, int channel, double time, std::int64_t& sampleTime,
                   int& value) {
    bool found = false;
    double best = 0;
    for (const HistoryStore::Place& place : store.places(channel)) {
        const HistorySegment& s = store.segments()[place.segment];
        const std::size_t at = RowAt(s.times, 0, s.rows(), time);
        const auto consider = [&](std::size_t r) {
            if (r >= s.rows() || !s.hasValue(place.column, r)) return;
            const double distance = std::fabs(static_cast<double>(s.times[r]) - time);
            if (!found || distance < best) {
                found = true;
                best = distance;
                sampleTime = s.times[r];
                value = s.value(place.column, r);
            }
        };
        // The nearest good read on each side, past any failed ones.
        std::size_t right = at;
        while (right < s.rows() && !s.hasValue(place.column, right)) ++right;
        consider(right);
        std::size_t left = at;
        while (left > 0 && !s.hasValue(place.column, left - 1)) --left;
        if (left > 0) consider(left - 1);
    }
    return found;
}

bool ValueRange(const HistoryStore& store, int channel, double from, double to, int& low, int& high) {
    bool found = false;
    for (const HistoryStore::Place& place : store.places(channel)) {
        const HistorySegment& s = store.segments()[place.segment];
        const std::size_t a = RowAt(s.times, 0, s.rows(), from);
        const std::size_t b = RowAt(s.times, a, s.rows(), std::nextafter(to, to + 1));
        for (std::size_t r = a; r < b; ++r) {
            if (!s.hasValue(place.column, r)) continue;
            const int v = s.value(place.column, r);
            if (!found) low = high = v;
            low = std::min(low, v);
            high = std::max(high, v);
            found = true;
        }
    }
    return found;
}

}  // namespace visor
