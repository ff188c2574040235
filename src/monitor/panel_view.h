// The grid of a panel: 16 bytes of panelData shown as bits (or characters), bytes and words
// beside their addresses and names. Every read of a panel becomes one PanelReading here
// (reading/panel_reading.h), built from what the line told and the panel's formats, marks and
// names as they stand; a good read is drawn from it, and panelRead announces it to the recording,
// the publishing and whatever follows the reads. A refresh without a read (the editor's) draws the
// reading of panelData's row. Each redrawn panel's reading goes to panelShown (the trend graph
// takes its samples there), and with each fill to panelHeld (the large displays); sourceRefreshed tells the
// peripheral status window of source 5.
#pragma once

#include <array>
#include <string>

#include "forms/signal.h"
#include "link/acquisition.h"
#include "link/panel_data.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_layout.h"
#include "reading/panel_reading.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

// The display options of a panel.
enum DisplayOption { OPTION_ASCII, OPTION_SIGNED, OPTION_BYTE_HEX, OPTION_WORD_HEX };

class PanelView {
public:
    PanelView(AppSettings& settings, PanelData& panelData, RowMarks& rowMarked, MainWindowControls& window,
              const EquNames& equNames);

    // Header texts, column widths and alignments, row heights, byte-region addresses.
    void InitGrids();
    // Redraws a data source from panelData: a panel's columns 1..3, or the peripheral status (5).
    void RefreshSource(int source);
    // The fill buttons wrote panel p's bytes: their reading goes to panelHeld.
    void DataFilled(int panel);
    // A read of a panel ended: its reading is built, a good one drawn, and announced.
    void PanelExchanged(const PanelExchange& exchange);
    // The formats, marks and graph link panel p has now, for a block at `base`, and the names of
    // the 16 addresses from `base` (none from the word region on).
    PanelFormat FormatOf(int panel, int base) const;
    std::array<std::string, 16> NamesAt(int base) const;
    // Column 0 by the rule of the panel's region (byte addresses or word numbers).
    void FillAddressColumn(int panel);
    void FillEquColumn(int panel);
    // Announces that the names of `panel` were rewritten (by namesRewritten).
    void RefreshBindingLists(int panel) { namesRewritten(panel); }
    // A display option ticked or cleared: it takes effect at the panel's next refresh.
    void SetDisplayOption(int panel, DisplayOption option, bool checked);

    // Every read of a panel, good or failed, as one value.
    Signal<const PanelReading&> panelRead;
    // Panel reading.panel's grid now shows this reading (after a good read or an edit).
    Signal<const PanelReading&> panelShown;
    // The bytes panel reading.panel holds now: after each shown reading (good read or edit) and
    // after a fill, which writes the bytes and redraws one column only.
    Signal<const PanelReading&> panelHeld;
    // Source 0..2 (a panel) or 5 (the peripheral status) was redrawn.
    Signal<int> sourceRefreshed;
    // The names shown for a panel were rewritten: its address changed, names were loaded or one
    // was renamed. The graph settings window rebuilds its curve-binding lists when the graph is
    // linked to that panel.
    Signal<int> namesRewritten;

private:
    PanelReading readingOfData(int panel) const;  // of panelData's row, as the panel stands
    void show(const PanelReading& reading);

    AppSettings& settings_;
    PanelData& panelData_;
    RowMarks& rowMarked_;
    MainWindowControls& window_;
    const EquNames& equNames_;
};

}  // namespace visor
