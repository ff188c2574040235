// The grid of a panel: 16 bytes of panelData shown as bits (or characters), bytes and words
// beside their addresses and names. RefreshSource turns a data source's bytes into cell texts and
// hands the panel's values to the trend graph when a sample is due.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "files/app_settings.h"
#include "graphs/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_data.h"

namespace visor {

constexpr int EQU_NAME_COUNT = 581;
using EquNames = std::array<std::string, EQU_NAME_COUNT>;

class PanelView {
public:
    PanelView(AppSettings& settings, PanelData& panelData, RowMarks& rowMarked, MainWindowControls& window,
              const EquNames& equNames, GraphLinkState& graph);

    // Header texts, column widths and alignments, row heights, byte-region addresses.
    void InitGrids();
    void RefreshSource(int source);
    // Column 0 by the rule of the panel's region (byte addresses or word numbers).
    void FillAddressColumn(int panel);
    void FillEquColumn(int panel);

    // Updates the peripheral status window from row 5; installed by that window.
    std::function<void()> refreshPeripheralStatus;

private:
    void refreshPanel(int p);

    AppSettings& settings_;
    PanelData& panelData_;
    RowMarks& rowMarked_;
    MainWindowControls& window_;
    const EquNames& equNames_;
    GraphLinkState& graph_;
};

}  // namespace visor
