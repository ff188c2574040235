// The grid of a panel: 16 bytes of panelData shown as bits (or characters), bytes and words
// beside their addresses and names. RefreshSource turns a data source's bytes into cell texts and
// announces the refresh, with the panel's values, by sourceRefreshed (the trend graph records them
// when a sample is due; the peripheral status window shows source 5).
#pragma once

#include <array>
#include <string>

#include "forms/signal.h"
#include "link/panel_data.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_layout.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

// The value of each row of a refreshed panel as the graph takes it: the row's word (its byte
// for the last row), none for a marked row.
struct PanelValues {
    bool graphLinked = false;  // the graph is bound to this panel (its menu item is ticked)
    std::array<int, 16> value{};
    std::array<bool, 16> marked{};
};

// The display options of a panel.
enum DisplayOption { OPTION_ASCII, OPTION_SIGNED, OPTION_BYTE_HEX, OPTION_WORD_HEX };

class PanelView {
public:
    PanelView(AppSettings& settings, PanelData& panelData, RowMarks& rowMarked, MainWindowControls& window,
              const EquNames& equNames);

    // Header texts, column widths and alignments, row heights, byte-region addresses.
    void InitGrids();
    void RefreshSource(int source);
    // Column 0 by the rule of the panel's region (byte addresses or word numbers).
    void FillAddressColumn(int panel);
    void FillEquColumn(int panel);
    // Announces that the names of `panel` were rewritten (by namesRewritten).
    void RefreshBindingLists(int panel) { namesRewritten(panel); }
    // A display option ticked or cleared: it takes effect at the panel's next refresh.
    void SetDisplayOption(int panel, DisplayOption option, bool checked);

    // Source 0..2 (a panel, with its values) or 5 (the peripheral status, no values) was redrawn.
    Signal<int, const PanelValues&> sourceRefreshed;
    // The names shown for a panel were rewritten: its address changed, names were loaded or one
    // was renamed. The graph settings window rebuilds its curve-binding lists when the graph is
    // linked to that panel.
    Signal<int> namesRewritten;

private:
    void refreshPanel(int p);

    AppSettings& settings_;
    PanelData& panelData_;
    RowMarks& rowMarked_;
    MainWindowControls& window_;
    const EquNames& equNames_;
};

}  // namespace visor
