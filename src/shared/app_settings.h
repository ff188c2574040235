// The settings record kept in visor.ini: the six panel arrays, the last file chosen, the link
// values and the graph's coordinate switch. During the run it is the live store of the panel setup.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace visor {

constexpr int PANEL_COUNT = 3;
using PanelArray = std::array<std::int16_t, PANEL_COUNT>;

// The states of a panel, as panelMode stores them.
enum PanelMode : std::int16_t {
    MODE_IDLE = 1,           // the acquisition reads the panel
    MODE_WRITE_PENDING = 2,  // the acquisition writes the panel's block on its next turn
    MODE_EDITING = 3,        // neither; the cell editor is usable
};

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
    std::string parity;  // stored length-prefixed
    std::int16_t showCoordinates = 0;
    std::int16_t delayExtraMs = 0;
    std::int16_t timeoutExtraMs = 0;
};

// The settings of a first start, without a settings file: three panels switched on, idle, on
// controller 1 at address 0 with long frames; port 2 at 4800 bit/s, even parity, 8 data bits,
// 2 stop bits. `programDirectory` is where the EQU dialogs start.
AppSettings DefaultSettings(const std::string& programDirectory);

}  // namespace visor
