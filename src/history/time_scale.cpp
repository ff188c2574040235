#include "history/time_scale.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "record/record_csv.h"

namespace visor {

namespace {

constexpr std::int64_t SECOND = 1000, MINUTE = 60 * SECOND, HOUR = 60 * MINUTE, DAY = 24 * HOUR;

struct Step {
    std::int64_t large, small;
};
constexpr Step STEPS[] = {
    {1, 1},
    {2, 1},
    {5, 1},
    {10, 2},
    {20, 5},
    {50, 10},
    {100, 20},
    {200, 50},
    {500, 100},
    {SECOND, 200},
    {2 * SECOND, 500},
    {5 * SECOND, SECOND},
    {10 * SECOND, 2 * SECOND},
    {15 * SECOND, 5 * SECOND},
    {30 * SECOND, 10 * SECOND},
    {MINUTE, 10 * SECOND},
    {2 * MINUTE, 30 * SECOND},
    {5 * MINUTE, MINUTE},
    {10 * MINUTE, 2 * MINUTE},
    {15 * MINUTE, 5 * MINUTE},
    {30 * MINUTE, 10 * MINUTE},
    {HOUR, 10 * MINUTE},
    {2 * HOUR, 30 * MINUTE},
    {3 * HOUR, 30 * MINUTE},
    {6 * HOUR, HOUR},
    {12 * HOUR, 2 * HOUR},
    {DAY, 4 * HOUR},
    {2 * DAY, 12 * HOUR},
    {7 * DAY, DAY},
    {14 * DAY, DAY},
    {28 * DAY, 7 * DAY},
};

double LocalMs(double utcMs, int offsetMinutes) { return utcMs + offsetMinutes * 60000.0; }

struct Civil {
    int year, month, day, hour, minute, second, millisecond;
};

Civil CivilOf(double localMs) {
    const auto ms = static_cast<long long>(std::floor(localMs));
    long long days = ms / DAY, inDay = ms % DAY;
    if (inDay < 0) {
        inDay += DAY;
        --days;
    }
    // Howard Hinnant's civil_from_days.
    long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(inDay / HOUR);
    c.minute = static_cast<int>(inDay / MINUTE % 60);
    c.second = static_cast<int>(inDay / SECOND % 60);
    c.millisecond = static_cast<int>(inDay % SECOND);
    return c;
}

// A number of one or two digits (four for a year) at the start of `text`, taken off it.
bool TakeNumber(std::string_view& text, std::size_t most, int& value) {
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && n < most && text[n] >= '0' && text[n] <= '9')
        value = value * 10 + (text[n++] - '0');
    text.remove_prefix(n);
    return n > 0;
}

bool Take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

int DecimalsFor(std::int64_t step) {
    if (step >= SECOND) return 0;
    if (step >= 100) return 1;
    if (step >= 10) return 2;
    return 3;
}

}  // namespace

bool SpansDays(double from, double to, int offsetMinutes) {
    return std::floor(LocalMs(from, offsetMinutes) / DAY) != std::floor(LocalMs(to, offsetMinutes) / DAY);
}

std::string TimeText(double utcMs, int offsetMinutes, int decimals, bool withDate) {
    // Rounded to the digits shown, so 15:29:59.96 reads 15:30:00.0.
    const double unit = decimals >= 3 ? 1 : decimals == 2 ? 10 : decimals == 1 ? 100 : 1000;
    const double local = decimals >= 3 ? std::floor(LocalMs(utcMs, offsetMinutes))
                                       : std::round(LocalMs(utcMs, offsetMinutes) / unit) * unit;
    const Civil c = CivilOf(local);
    char text[48];
    int n = 0;
    if (withDate) n = std::snprintf(text, sizeof text, "%02d/%02d ", c.day, c.month);
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02d:%02d:%02d", c.hour,
                       c.minute, c.second);
    if (decimals > 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, "%03d", c.millisecond);
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%.*s", decimals, fraction);
    }
    return text;
}

std::string DateText(double utcMs, int offsetMinutes) {
    const Civil c = CivilOf(LocalMs(utcMs, offsetMinutes));
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", c.day % 100, c.month % 100, c.year % 10000);
    return text;
}

TimeTicks TimeScaleTicks(double from, double to, int offsetMinutes, int maxLabels) {
    TimeTicks ticks;
    if (!(to > from) || maxLabels < 1) return ticks;
    const double span = to - from;
    Step chosen = STEPS[std::size(STEPS) - 1];
    for (const Step& s : STEPS)
        if (span / static_cast<double>(s.large) <= maxLabels) {
            chosen = s;
            break;
        }
    ticks.step = chosen.large;
    ticks.smallStep = chosen.small;
    const bool withDate = SpansDays(from, to, offsetMinutes);
    const int decimals = DecimalsFor(chosen.large);
    const double shift = offsetMinutes * 60000.0;
    // Steps of days and weeks fall on local midnights; the others on round local times.
    const auto ticksOf = [&](std::int64_t step, auto add) {
        const double first =
            std::ceil((from + shift) / static_cast<double>(step)) * static_cast<double>(step);
        for (double t = first; t - shift <= to; t += static_cast<double>(step)) add(t - shift);
    };
    ticksOf(chosen.small, [&](double t) { ticks.small.push_back(t); });
    ticksOf(chosen.large, [&](double t) {
        ticks.large.push_back({t, TimeText(t, offsetMinutes, decimals, withDate)});
    });
    return ticks;
}

bool ParseTimeText(const std::string& typed, double dayOf, int offsetMinutes, double& utcMs) {
    std::string_view text = typed;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    Civil day = CivilOf(LocalMs(dayOf, offsetMinutes));
    if (text.find('/') != std::string_view::npos) {
        if (!TakeNumber(text, 2, day.day) || !Take(text, '/') || !TakeNumber(text, 2, day.month) ||
            !Take(text, '/') || !TakeNumber(text, 4, day.year) || !Take(text, ' '))
            return false;
        while (Take(text, ' ')) {
        }
        if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31 || day.year < 1970) return false;
    }
    int hour, minute, second = 0;
    if (!TakeNumber(text, 2, hour) || !Take(text, ':') || !TakeNumber(text, 2, minute)) return false;
    if (Take(text, ':') && !TakeNumber(text, 2, second)) return false;
    if (!text.empty() || hour > 23 || minute > 59 || second > 59) return false;
    const long long days =
        DaysFromCivil(day.year, static_cast<unsigned>(day.month), static_cast<unsigned>(day.day));
    const double local = static_cast<double>(((days * 24 + hour) * 60 + minute) * 60 + second) * 1000.0;
    utcMs = local - offsetMinutes * 60000.0;
    return true;
}

}  // namespace visor
