// A channel's samples over a time range, reduced to what a picture of `columns` pixel columns can
// show: the smallest and largest value of each column, and the first and last, so the drawing is
// one vertical stroke per column and one joining stroke between neighbours. A spike one sample
// long stays the extreme of its column at any zoom; zoomed in, where columns outnumber samples,
// each sample is a column of its own and joins the next.
//
// The joins follow the recording: a failed read, a change of address (another segment) or a
// pause longer than HISTORY_JOIN_LIMIT_MS between two samples breaks the curve, so no line is
// drawn across a gap.
#pragma once

#include <cstdint>
#include <vector>

#include "history/history_store.h"

namespace visor {

constexpr std::int64_t HISTORY_JOIN_LIMIT_MS = 60000;

struct ColumnExtremes {
    int count = 0;  // samples in the column; nothing else holds when 0
    int min = 0, max = 0, first = 0, last = 0;
    bool joinsPrevious = false;  // the first sample joins the last one of an earlier column
    bool failure = false;        // a failed read of the channel falls in the column
    // Where the joining stroke comes from: the column of the previous sample (maybe -1, left of
    // the range) and its value.
    int previousColumn = 0, previousValue = 0;
};

// Column k spans [from + k*(to-from)/columns, from + (k+1)*(to-from)/columns), times in ms.
// One entry more than `columns`: the first sample after the range, when the curve goes on to it
// (count 1), so the last stroke runs out of the picture as the first runs in.
std::vector<ColumnExtremes> ChannelColumns(const HistoryStore& store, int channel, double from, double to,
                                           int columns);

// The sample of channel c nearest to `time`: its time and value; false when the channel has none.
bool NearestSample(const HistoryStore& store, int channel, double time, std::int64_t& sampleTime, int& value);

// The smallest and largest value of channel c in [from, to]; false when it has none there.
bool ValueRange(const HistoryStore& store, int channel, double from, double to, int& low, int& high);

}  // namespace visor
