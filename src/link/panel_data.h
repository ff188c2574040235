// panelData: the 16 data bytes last received per data source, written by the acquisition loop
// after each good read and by the panel editor, read by the panels, the graph and the displays.
#pragma once

#include <array>
#include <cstdint>

namespace visor {

// Data sources, the rows of panelData: 0..2 the panels, then these.
constexpr int SOURCE_GRAPH_OWN = 3;
constexpr int SOURCE_PERIPHERAL_STATUS = 5;
constexpr int SOURCE_COUNT = 9;

using PanelData = std::array<std::array<std::int16_t, 17>, SOURCE_COUNT>;  // panelData[source][k]

}  // namespace visor
