// One panel read as the broker gets it: when, from which controller and address, the 16 bytes,
// each row's value as the panel shows it, and the names. PanelJson writes it as JSON:
//   {"time":"2026-12-22T12:00:00.250Z","controller":1,"base":96,
//    "bytes":[12,0,...],"values":[12,...,null,...],"names":["MOTOR","",...]}
// A row's value is its word (low byte first, signed when the panel's "signed" box is ticked; in
// the word region the 14-bit word on the even rows and null on the odd ones), the byte itself on
// the last row of the byte region, and null on a marked row, as the grid shows it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "link/panel_data.h"
#include "monitor/panel_layout.h"
#include "shared/equ_names.h"

namespace visor {

struct PanelReading {
    int panel = 0;         // 0..2
    long long timeMs = 0;  // milliseconds since 1970, UTC
    int controller = 0;    // panelStation
    int base = 0;          // panelBase
    std::array<int, 16> bytes{};
    std::array<std::optional<int>, 16> values{};
    std::array<std::string, 16> names{};  // UTF-8, empty where an address has none
};

// Row values as the grid shows them (see above).
std::array<std::optional<int>, 16> ShownValues(const std::array<int, 16>& bytes, int base, bool signedWords,
                                               const std::array<bool, 16>& marked);
// The names of the 16 addresses from `base`, UTF-8; none in the word region.
std::array<std::string, 16> PanelNames(const EquNames& names, int base);

// "2026-12-22T12:00:00.250Z"
std::string IsoTimeMs(long long msSince1970);
std::string PanelJson(const PanelReading& reading);
// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8Text);

}  // namespace visor
