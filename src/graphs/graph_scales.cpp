#include "graphs/graph_scales.h"

#include <algorithm>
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

std::string PickedValueText(float value, float unitsPerPixel) {
    const double step = std::fabs(static_cast<double>(unitsPerPixel));
    if (!std::isfinite(value) || !std::isfinite(step) || step == 0) return FloatText(value);
    // Past the float's own 7 digits rounding would only lose the value: its shortest text.
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step))));
    if (decimals > 7) return FloatText(value);
    const float rounded = static_cast<float>(roundTo(value, decimals));
    // The shortest text of the rounded float, unless that is longer than the decimals asked for.
    const std::string shortest = FloatText(rounded == 0 ? 0.0f : rounded);
    const std::string fixedText = fixed(rounded, decimals);
    return shortest.size() <= fixedText.size() ? shortest : fixedText;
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

namespace {

// Whether [at, at + size] lies inside [start, start + extent], sizes signed alike.
bool fitsInside(float at, float size, float start, float extent) {
    const float lo = std::min(start, start + extent), hi = std::max(start, start + extent);
    return std::min(at, at + size) >= lo && std::max(at, at + size) <= hi;
}

// One axis of the box: the usual place, else the other side of the pointer, else held inside.
float boxAxis(float usual, float otherSide, float size, float start, float extent) {
    if (fitsInside(usual, size, start, extent)) return usual;
    if (fitsInside(otherSide, size, start, extent)) return otherSide;
    return PlaceInside(usual, size, start, extent);
}

}  // namespace

float PlaceInside(float at, float size, float start, float extent) {
    if (!std::isfinite(at) || !std::isfinite(size) || !std::isfinite(start) || !std::isfinite(extent))
        return at;
    // Work on an axis that grows from `start`, whichever way the picture's own one runs.
    const float sign = extent < 0 ? -1.0f : 1.0f;
    const float room = extent * sign, length = size * sign;
    float offset = (at - start) * sign;
    // A size running against the axis starts its interval at its far end.
    const float low = std::min(offset, offset + length), high = std::max(offset, offset + length);
    const float span = high - low;
    if (span >= room) {
        offset = length >= 0 ? 0 : span;
    } else if (low < 0) {
        offset -= low;
    } else if (high > room) {
        offset -= high - room;
    }
    return start + offset * sign;
}

void PlaceStripLabels(std::vector<StripLabel>& labels, float start, float extent) {
    const auto overlap = [](const StripLabel& a, const StripLabel& b) {
        return std::max(std::min(a.at, a.at + a.size), std::min(b.at, b.at + b.size)) <
               std::min(std::max(a.at, a.at + a.size), std::max(b.at, b.at + b.size));
    };
    const std::size_t n = labels.size();
    for (std::size_t end : {std::size_t{0}, n - 1}) {
        if (end >= n) continue;
        StripLabel& label = labels[end];
        const float inside = PlaceInside(label.at, label.size, start, extent);
        if (inside == label.at) continue;
        label.at = inside;
        if (n < 3) continue;  // both are ends
        StripLabel& neighbour = labels[end == 0 ? 1 : n - 2];
        if (overlap(label, neighbour)) neighbour.shown = false;
    }
}

BoxPlace CoordinateBoxPlace(float x, float y, const PictureCoordinates& view, float width, float height) {
    const float W = view.width, H = view.height;
    // Below the pointer, farther in the half nearer the range's origin; beside it, away from the
    // half of the range the pointer's value passed.
    const float top = y < std::fabs(H) / 2 ? y + height + H / 30 : y + H / 30;
    const float left = x > W / 2 ? x - width - W / 30 : x + W / 30;
    // The other sides, at the same short gap: above the pointer, and to its right or left.
    const float above = y - H / 30 - height;
    const float otherSide = x > W / 2 ? x + W / 30 : x - width - W / 30;
    return {boxAxis(left, otherSide, width, view.left, W), boxAxis(top, above, height, view.top, H)};
}

void DrawVerticalScale(Picture& strip, float y1, float y2, float width) {
    strip.Cls();
    strip.SetCoordinates({0, y1, width, y2 - y1});
    strip.Line(500, y1, 500, y2, AXIS_COLOUR);
    const ScaleTicks vertical = VerticalScaleTicks(y1, y2);
    for (float y : vertical.small) strip.Line(500, y, width, y, SMALL_TICK_COLOUR);
    std::vector<StripLabel> labels;
    for (const ScaleTick& t : vertical.large) {
        strip.Line(430, t.at, 600, t.at, LARGE_TICK_COLOUR);
        labels.push_back({t.at, strip.TextSize(t.label).height});
    }
    PlaceStripLabels(labels, y1, y2 - y1);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].shown) strip.Print(0, labels[i].at, vertical.large[i].label, SCALE_TEXT_COLOUR);
}

}  // namespace visor
