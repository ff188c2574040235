#include "graphs/graph_scales.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace visor {

namespace {

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);  // no "-0"
    return text;
}

// Halves away from zero, as the formats have always rounded.
double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

std::string FormatScaleValue(float value) {
    const double rounded = roundTo(value, 1);
    if (!std::isfinite(rounded)) return fixed(value, 0);
    return fixed(rounded, rounded == std::trunc(rounded) ? 0 : 1);
}

std::string FormatCoordinate(float value) { return fixed(roundTo(value, 1), 1); }

std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

float ToFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::vector<float> TickValues(float from, float to, int divisions) {
    std::vector<float> out;
    const float step = (to - from) / static_cast<float>(divisions);
    if (!(step != 0) || !std::isfinite(step)) return out;
    for (float v = from; step > 0 ? v <= to : v >= to; v += step) {
        out.push_back(v);
        if (static_cast<int>(out.size()) > divisions) break;
    }
    return out;
}

ScaleTicks VerticalScaleTicks(float y1, float y2) {
    ScaleTicks t;
    t.small = TickValues(y2, y1, 100);
    for (float y : TickValues(y2, y1, 10)) t.large.push_back({y, FormatScaleValue(y)});
    return t;
}

ScaleTicks HorizontalScaleTicks(float width, float x1, float x2) {
    ScaleTicks t;
    t.small = TickValues(0, width, 100);
    int k = 0;
    for (float x : TickValues(0, width, 10)) {
        const float value = ((x2 - x1) * static_cast<float>(k)) / 10 + x1;
        t.large.push_back({x, FormatScaleValue(value)});
        ++k;
    }
    return t;
}

}  // namespace visor
