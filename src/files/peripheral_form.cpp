// The status labels are worked out from panelData row 5 each time the view redraws that source;
// a failed read never reaches here, so the labels keep what the last good answer said.
#include "files/peripheral_form.h"

#include <cstdio>

#include "shared/center_form.h"

namespace visor {

namespace {

bool Signature(const PanelData& data, int at) {
    const auto& row = data[SOURCE_PERIPHERAL_STATUS];
    return (row[at] & 0xFF) == 0xAA && (row[at + 1] & 0xFF) == 0x55;
}

std::string UpperHex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

}  // namespace

std::string RoomLeftText(int p) {
    const int n = HIGH_MEMORY_END - p;
    if (n < -32768 || n > 32767)
        return "Puntero fuera de rango (0x" + UpperHex(static_cast<unsigned>(p)) + ")";
    return std::to_string(n) + " bytes (0x" + UpperHex(static_cast<unsigned>(n) & 0xFFFF) + ")";
}

PeripheralForm::PeripheralForm(PeripheralStatusTask& task, const PanelData& panelData, Desktop& desktop)
    : task_(task), panelData_(panelData), desktop_(desktop) {}

void PeripheralForm::Show() {
    controls.window.exists = true;
    CenterForm(controls.window.rect, desktop_);
    BringUp(controls.window);
    task_.chkGetMirax = true;
}

void PeripheralForm::Cerrar() {
    task_.chkGetMirax = false;
    controls.window.visible = false;
}

void PeripheralForm::WindowClosed() { Cerrar(); }

void PeripheralForm::StatusUpdate() {
    controls.lbAlfaMsg.caption = Signature(panelData_, STATUS_DISPLAY_SIGNATURE) ? "Si" : "NO";
    controls.lbImpMsg.caption = Signature(panelData_, STATUS_PRINTER_SIGNATURE) ? "Si" : "NO";
    const auto& row = panelData_[SOURCE_PERIPHERAL_STATUS];
    const int p = (row[STATUS_END_POINTER] & 0xFF) | ((row[STATUS_END_POINTER + 1] & 0xFF) << 8);
    controls.lmMaxMemH.caption = RoomLeftText(p);
}

void PeripheralForm::sourceRefreshed(int source) {
    if (source == SOURCE_PERIPHERAL_STATUS) StatusUpdate();
}

}  // namespace visor
