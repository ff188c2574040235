// The settings record kept in visor.ini: the six panel arrays, the last file chosen, the link
// values and the graph's coordinate switch. During the run it is the live store of the panel setup.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace visor {

constexpr int PANEL_COUNT = 3;
using PanelArray = std::array<std::int16_t, PANEL_COUNT>;

struct AppSettings {
    PanelArray panelEnabled{};    // non-zero: panel switched on
    PanelArray panelMode{};       // MODE_IDLE, MODE_WRITE_PENDING, MODE_EDITING
    PanelArray panelStation{};    // controller identifier 1..255
    PanelArray panelSpare{};      // carried through the file only
    PanelArray panelFrameKind{};  // 0 = short frames, otherwise long frames
    PanelArray panelBase{};       // first byte address shown, multiple of 16, 0..688
    std::string lastFileName;     // stored as 256 characters filled with spaces
    std::string lastDirectory;    // ends in the platform's separator
    std::int16_t comPort = 0;
    std::int16_t baudRate = 0;
    std::int16_t stopBits = 0;
    std::int16_t dataBits = 0;
    std::string parity;           // stored length-prefixed
    std::int16_t showCoordinates = 0;
    std::int16_t delayExtraMs = 0;
    std::int16_t timeoutExtraMs = 0;
};

}  // namespace visor
