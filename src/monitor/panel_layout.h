// Where a panel's 16 bytes come from and how its rows are marked.
#pragma once

#include <array>
#include <cstdint>

#include "reading/cell_texts.h"

namespace visor {

constexpr int MAX_PANEL_BASE = 688;

using RowMarks = std::array<std::array<std::int16_t, 4>, 17>;  // rowMarked[row][panel]

}  // namespace visor
