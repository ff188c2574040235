// The history window's time axis as pure functions: ticks at round steps of the local time (the
// recording's own offset from UTC), labelled in hours, minutes and seconds, with the date where
// the range spans more than one day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visor {

struct TimeTick {
    double time = 0;  // ms since 1970 UTC
    std::string label;
    bool operator==(const TimeTick&) const = default;
};
struct TimeTicks {
    std::int64_t step = 0, smallStep = 0;  // ms
    std::vector<double> small;
    std::vector<TimeTick> large;
};

// Whether [from, to] covers more than one local day.
bool SpansDays(double from, double to, int offsetMinutes);
// Ticks of [from, to] with at most `maxLabels` labels: the smallest round step that keeps to it.
TimeTicks TimeScaleTicks(double from, double to, int offsetMinutes, int maxLabels);
// "15:30:00", with `decimals` digits of the second ("15:30:00.25"), and "24/12 " before it when
// `withDate`.
std::string TimeText(double utcMs, int offsetMinutes, int decimals, bool withDate);
// "24/12/2026".
std::string DateText(double utcMs, int offsetMinutes);
// A time typed to go to: "hh:mm", "hh:mm:ss", or either after a date "dd/mm/aaaa", as ms since
// 1970 UTC; without a date, on the local day of `dayOf`. False when the text is no such time.
bool ParseTimeText(const std::string& text, double dayOf, int offsetMinutes, double& utcMs);

}  // namespace visor
