// The trend graph's record: eight curves of 1001 samples each, which panel item each curve
// plots, the applied view and the sampling period. It is never stored in a file; every run
// starts from the values below. The link and the due flag, which the panels and the acquisition
// timer use, are its base.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "monitor/graph_link.h"

namespace visor {

constexpr int CURVE_COUNT = 8;
constexpr int LAST_POSITION = 1000;  // positions 0..1000
constexpr int GRAPH_ITEMS = 16;      // items of the linked panel

constexpr float GRAPH_START_X1 = 0, GRAPH_START_X2 = 1000, GRAPH_START_Y1 = 800, GRAPH_START_Y2 = 0;
constexpr int GRAPH_START_PERIOD_TENTHS = 10;

struct GraphData : GraphLinkState {
    std::array<std::array<float, LAST_POSITION + 1>, CURVE_COUNT> samples{};
    std::array<std::int16_t, CURVE_COUNT> curveItem{};  // -1: unbound (its list was typed over)
    float viewX1 = GRAPH_START_X1;                      // applied X at the left edge
    float viewX2 = GRAPH_START_X2;                      // applied X at the right edge
    float viewY1 = GRAPH_START_Y1;                      // applied Y at the top edge
    float viewY2 = GRAPH_START_Y2;                      // applied Y at the bottom edge
    float sampleIndex = 0;  // where the next sample goes; whole except after "Nuevo X"
    std::int16_t acqPeriodTenths = GRAPH_START_PERIOD_TENTHS;

    // The start values of a run; the curves keep what they hold.
    void SetStartValues() {
        viewX1 = GRAPH_START_X1;
        viewX2 = GRAPH_START_X2;
        viewY1 = GRAPH_START_Y1;
        viewY2 = GRAPH_START_Y2;
        acqPeriodTenths = GRAPH_START_PERIOD_TENTHS;
    }
};

// A position as an index into the samples: nearest whole number, halves to even (the default
// floating-point rounding mode).
inline long PositionIndex(float position) { return std::lrint(position); }

}  // namespace visor
