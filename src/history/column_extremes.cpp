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

// The smallest and largest of n values (n > 0). A plain loop over the array, which an optimising
// compiler vectorises and an unoptimised build still runs without a call a value.
template <typename T>
void Extremes(const T* v, std::size_t n, int& low, int& high) {
    T lo = v[0], hi = v[0];
    for (std::size_t i = 1; i < n; ++i) {
        const T x = v[i];
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    low = lo;
    high = hi;
}

// Of rows [from, to) of a column's bits, read as signed or not.
void RunExtremes(const std::uint16_t* bits, bool isSigned, std::size_t from, std::size_t to, int& low,
                 int& high) {
    if (isSigned)
        Extremes(reinterpret_cast<const std::int16_t*>(bits) + from, to - from, low, high);
    else
        Extremes(bits + from, to - from, low, high);
}

// Calls run(from, to) for each run of rows of [a, b) between the column's gaps (its rows without
// a value, ascending), and gap(row) for each gap in [a, b).
template <typename Run, typename Gap>
void ForEachRun(const std::vector<std::uint32_t>& gaps, std::size_t a, std::size_t b, Run run, Gap gap) {
    auto next = std::lower_bound(gaps.begin(), gaps.end(), static_cast<std::uint32_t>(a));
    for (std::size_t i = a; i < b;) {
        const std::size_t stop = next != gaps.end() && *next < b ? *next : b;
        if (stop > i) run(i, stop);
        if (stop == b) break;
        gap(stop);
        ++next;
        i = stop + 1;
    }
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
                int low, high;
                RunExtremes(bits, isSigned, runStart, runEnd, low, high);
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
            ForEachRun(gaps, r, e, run, [&](std::size_t row) {
                // A marked cell is no failure: only failed and doubtful reads are marked.
                if (s.failed(row) || s.doubtful(row)) c.failure = true;
                previous.have = false;
            });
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
        const std::uint16_t* bits = s.values[place.column].data();
        const bool isSigned = s.signedColumn[place.column];
        ForEachRun(
            s.gaps[place.column], a, b,
            [&](std::size_t runStart, std::size_t runEnd) {
                int l, h;
                RunExtremes(bits, isSigned, runStart, runEnd, l, h);
                low = found ? std::min(low, l) : l;
                high = found ? std::max(high, h) : h;
                found = true;
            },
            [](std::size_t) {});
    }
    return found;
}

}  // namespace visor
