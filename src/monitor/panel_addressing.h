// Which controller and which 16 bytes a panel shows: the base address with its spin buttons and
// dialog, the identifier with its spin button and dialog, the graph link menu and row marks.
#pragma once

#include <string>

#include "monitor/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_layout.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"

namespace visor {

constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 2;

class PanelAddressing {
public:
    PanelAddressing(AppSettings& settings, MainWindowControls& window, PanelView& view, RowMarks& rowMarked,
                    GraphLinkState& graph, Desktop& desktop);

    // Sets the text of txtDireccion; a change of the text runs ApplyAddress.
    void SetAddressText(int p, const std::string& text);
    void ApplyAddress(int p);
    void SpinDown(int p);
    void SpinUp(int p);
    void SpinX3Down(int p);
    void SpinX3Up(int p);
    void NewAddressDialog(int p);  // cmdNewDir
    void SpinIdDown(int p);
    void SpinIdUp(int p);
    void IdMouseDown(int p);
    void IdMouseUp(int p);  // the identifier dialog
    void LinkGraph(int j);
    // A mouse button went down on the grid, on cell (row, col) when there is one there (-1 otherwise).
    void GridMouseDown(int p, int button, int row, int col);
    void ToggleRowMark();  // "Marcar"

    int popupRow = 0;
    int popupPanel = 0;

private:
    // The spin buttons: the shown address moved by delta, kept within 0..688.
    void stepAddress(int p, int delta);

    AppSettings& settings_;
    MainWindowControls& window_;
    PanelView& view_;
    RowMarks& rowMarked_;
    GraphLinkState& graph_;
    Desktop& desktop_;
};

}  // namespace visor
