// The panels' shared data: the bytes last received per data source and the row marks.
#pragma once

#include <array>
#include <cstdint>

namespace visor {

constexpr int MODE_IDLE = 1;           // the acquisition reads the panel
constexpr int MODE_WRITE_PENDING = 2;  // the acquisition writes the panel's block on its next turn
constexpr int MODE_EDITING = 3;        // neither; the cell editor is usable

// Data sources, the rows of panelData.
constexpr int SOURCE_GRAPH_CHANNEL = 3;
constexpr int SOURCE_PERIPHERAL_STATUS = 5;

constexpr int WORD_REGION_BASE = 576;  // bases from here show 14-bit words 512..575
constexpr int MAX_PANEL_BASE = 688;

using PanelData = std::array<std::array<std::int16_t, 17>, 9>;  // panelData[source][k]
using RowMarks = std::array<std::array<std::int16_t, 4>, 17>;   // rowMarked[row][panel]

}  // namespace visor
