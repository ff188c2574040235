#include "shared/app_settings.h"

namespace visor {

AppSettings DefaultSettings(const std::string& programDirectory) {
    AppSettings s;
    for (int p = 0; p < PANEL_COUNT; ++p) {
        s.panelEnabled[p] = -1;
        s.panelMode[p] = MODE_IDLE;
        s.panelStation[p] = 1;
        s.panelSpare[p] = 0;
        s.panelFrameKind[p] = 1;
        s.panelBase[p] = 0;
    }
    s.lastFileName = "*.equ";
    s.lastDirectory = programDirectory + "/";
    s.comPort = 2;
    s.baudRate = 4800;
    s.stopBits = 2;
    s.dataBits = 8;
    s.parity = "e";
    return s;
}

}  // namespace visor
