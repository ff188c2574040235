// The arithmetic of the graph's scale strips and read-outs, as pure functions: where the ticks
// fall and what their labels say. The tick loops accumulate their step in 32-bit floats, as the
// strips have always been drawn, so a range such as 0..1 loses its last tick to rounding.
#pragma once

#include <string>
#include <vector>

namespace visor {

// "###0.#": at least one digit before the point, at most one after it, rounded; no point when the
// value is whole ("80", "80.5", "-10").
std::string FormatScaleValue(float value);
// "###0.0": always one digit after the point ("250.6", "0.0").
std::string FormatCoordinate(float value);
// A float as decimal text for a text box: the shortest text that reads back as the same float.
std::string FloatText(float value);

// A typed number as a 32-bit float; beyond the floats' range it becomes an infinity, which no
// view accepts.
float ToFloat(double value);

// Values from `from` towards `to` in `divisions` equal steps, accumulated in 32-bit floats; the
// last is kept only while the accumulated value has not passed `to`. At most divisions + 1
// values, also where the step is lost in a value too large to move.
std::vector<float> TickValues(float from, float to, int divisions);

struct ScaleTick {
    float at = 0;       // in the strip's coordinates
    std::string label;  // large ticks only
    bool operator==(const ScaleTick&) const = default;
};
struct ScaleTicks {
    std::vector<float> small;
    std::vector<ScaleTick> large;
};

// The vertical strip of a view with y1 at the top and y2 at the bottom: ticks at Y values from
// the bottom edge up, labelled with their value.
ScaleTicks VerticalScaleTicks(float y1, float y2);
// The horizontal strip, `width` twips wide, of a view from x1 to x2: ticks at twips from the
// left, labelled with the X value they stand for.
ScaleTicks HorizontalScaleTicks(float width, float x1, float x2);

}  // namespace visor
