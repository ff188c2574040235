// The peripheral status window "Estado MIRAX en PLC": whether the display and printer messages are
// loaded in the controller and how much high memory is left. It reads nothing itself: while it
// is open its hidden check box (the task's chkGetMirax) has slot 5 read the status block, and each
// good answer, redrawn as data source 5, rewrites its labels.
#pragma once

#include <array>
#include <string>

#include "files/peripheral_status.h"
#include "forms/controls.h"
#include "forms/signal.h"
#include "link/panel_data.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"

namespace visor {

// Status block bytes.
constexpr int STATUS_PRINTER_SIGNATURE = 6;   // 0xAA 0x55 at 6..7: printer messages loaded
constexpr int STATUS_DISPLAY_SIGNATURE = 11;  // 0xAA 0x55 at 11..12: display messages loaded
constexpr int STATUS_END_POINTER = 14;        // end of the used high memory, 14 low byte, 15 high byte
constexpr int HIGH_MEMORY_END = 0x5FFF;

struct PeripheralWindowControls {
    std::string caption = "Estado MIRAX en PLC";
    WindowState window{false, false, false, Rect{0, 0, 5250, 1950}};
    std::array<Label, 3> Label1{Label{"Mensajes de display alfanumerico cargados"},
                                Label{"Mensajes de impresora (MIRAX) cargados"},
                                Label{"Final de momoria alta"}};
    Label lbAlfaMsg{"Si"};
    Label lbImpMsg{"Si"};
    Label lmMaxMemH;
    Button cmdCerrar{"&Cerrar"};
    bool operator==(const PeripheralWindowControls&) const = default;
};

// The text of the room left for an end pointer p: "4095 bytes (0xFFF)", "-1 bytes (0xFFFF)".
// A difference that a 16-bit signed number cannot hold says so with the pointer, so that no old
// figure stays looking current.
std::string RoomLeftText(int p);

// Follows the panel view's refreshes for source 5 (connected by the application once both exist).
class PeripheralForm {
public:
    PeripheralForm(PeripheralStatusTask& task, const PanelData& panelData, Desktop& desktop);

    void Show();          // "MIRAX (Alfanumérico)"
    void Cerrar();        // "&Cerrar"
    void WindowClosed();  // the window's own close command: the requests end too

    // The labels from the status block now in panelData row 5.
    void StatusUpdate();

    void sourceRefreshed(int source);
    void connectTo(PanelView& view) {
        refreshes_ = view.sourceRefreshed.connect([this](int s) { sourceRefreshed(s); });
    }

    PeripheralWindowControls controls;

private:
    PeripheralStatusTask& task_;
    const PanelData& panelData_;
    Desktop& desktop_;
    Connection refreshes_;
};

}  // namespace visor
