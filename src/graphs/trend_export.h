// The trend graph's samples as a CSV file: one line per recorded position, the position first,
// then the eight curves, under a header that names each curve's item.
#pragma once

#include <array>
#include <string>

#include "graphs/graph_data.h"

namespace visor {

// The CSV text of positions 0..positions-1 of `graph`: comma-separated, a point before decimals
// whatever the desktop's language, lines ending in CR LF. `itemNames` are the names (UTF-8) of
// the linked panel's items, which the header gives beside each curve's item number; fields that
// hold a comma, a quote or a line break are quoted.
std::string TrendCsvText(const GraphData& graph, long positions,
                         const std::array<std::string, GRAPH_ITEMS>& itemNames);

}  // namespace visor
