// The arithmetic of the graph's scale strips and read-outs, as pure functions: where the ticks
// fall and what their labels say. The tick loops accumulate their step in 32-bit floats, as the
// strips have always been drawn, so a range such as 0..1 loses its last tick to rounding.
#pragma once

#include <string>
#include <vector>

#include "forms/controls.h"
#include "graphs/drawing_surface.h"

namespace visor {

// "###0.#": at least one digit before the point, at most one after it, rounded; no point when the
// value is whole ("80", "80.5", "-10").
std::string FormatScaleValue(float value);
// "###0.0": always one digit after the point ("250.6", "0.0").
std::string FormatCoordinate(float value);
// A float as decimal text for a text box: the shortest text that reads back as the same float.
std::string FloatText(float value);

// A value picked with the pointer, as text for a range box: with the decimals that tell one pixel
// from the next (`unitsPerPixel` of the drawing), no more, since the pointer says no more; a whole
// number where a pixel is worth a unit or more ("13.39" in a view 20 wide, "13" in one 1000 wide).
std::string PickedValueText(float value, float unitsPerPixel);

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

// Where something `size` long that would start at `at` starts once moved just enough to lie
// between `start` and `start + extent`. Sizes are signed as the picture's axis is (negative
// heights where Y grows upwards); what is longer than the room starts at `start`.
float PlaceInside(float at, float size, float start, float extent);

// The labels of a scale strip in the order of their ticks, each from `at` over `size` along the
// strip's axis (signed alike). The labels at the two ends are moved just inside the strip; where
// that makes one overlap its neighbour, the neighbour is left out, so the range's ends read whole.
struct StripLabel {
    float at = 0, size = 0;
    bool shown = true;
    bool operator==(const StripLabel&) const = default;
};
void PlaceStripLabels(std::vector<StripLabel>& labels, float start, float extent);

// The colours of the scale strips: the axis line, the small and the large ticks, the labels.
constexpr int AXIS_COLOUR = COLOUR_LIGHT_GREY;
constexpr int SMALL_TICK_COLOUR = COLOUR_LIGHT_GREEN;
constexpr int LARGE_TICK_COLOUR = COLOUR_WHITE;
constexpr int SCALE_TEXT_COLOUR = COLOUR_YELLOW;

// Draws the vertical scale strip of values y1..y2 afresh on `strip`, `width` wide: the axis, the
// ticks and the labels of the large ticks that fit (see PlaceStripLabels).
void DrawVerticalScale(Picture& strip, float y1, float y2, float width);

// The top-left corner of the coordinate box that follows the pointer at (x, y), the box `width`
// by `height` in the drawing's units (the height signed like the drawing's). Below the pointer and
// beside it, on the side away from the nearer half of the range, as the box has always been
// placed; where that would leave the drawing the box goes to the other side of the pointer, and
// where that would too (the pointer outside the drawing during a drag) it is held inside.
struct BoxPlace {
    float left = 0, top = 0;
    bool operator==(const BoxPlace&) const = default;
};
BoxPlace CoordinateBoxPlace(float x, float y, const PictureCoordinates& view, float width, float height);

}  // namespace visor
