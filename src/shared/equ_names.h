// The table of symbolic names, one per controller byte address 0..580.
#pragma once

#include <array>
#include <string>

namespace visor {

constexpr int EQU_NAME_COUNT = 581;
using EquNames = std::array<std::string, EQU_NAME_COUNT>;

}  // namespace visor
