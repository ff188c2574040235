// The panel grid: panelData row p becomes the texts of columns 1..3 of panel p's grid, in the
// formats its check boxes choose, and the same values go to those connected to the refresh.
// Columns 0 and 4 (address and name) change only with the base address or the name table.
#include "monitor/panel_view.h"

#include "forms/text_rules.h"
#include "monitor/cell_texts.h"
#include "shared/cp1252_text.h"

namespace visor {

namespace {

constexpr const char* HEADERS[5] = {"Dir", "bit", "byte", "Word", "Equ"};
constexpr int COLUMN_WIDTHS[5] = {400, 250, 400, 700, 1445};
}  // namespace

PanelView::PanelView(AppSettings& settings, PanelData& panelData, RowMarks& rowMarked,
                     MainWindowControls& window, const EquNames& equNames)
    : settings_(settings),
      panelData_(panelData),
      rowMarked_(rowMarked),
      window_(window),
      equNames_(equNames) {}

void PanelView::InitGrids() {
    for (int p = 0; p < PANEL_COUNT; ++p) {
        PanelGrid& grid = window_.panels[p].grDatos;
        for (int c = 0; c < PanelGrid::cols; ++c) {
            grid.at(0, c) = HEADERS[c];
            grid.colWidth[c] = COLUMN_WIDTHS[c];
            grid.colAlign[c] = (c >= 1 && c <= 3) ? ALIGN_RIGHT : ALIGN_LEFT;
        }
        grid.rowHeight.fill(GRID_ROW_HEIGHT);
        // Byte addresses for every panel; a panel in the word region gets its word numbers from
        // its next address change.
        for (int r = 1; r <= 16; ++r) grid.at(r, 0) = Decimal(settings_.panelBase[p] + r - 1);
    }
}

void PanelView::RefreshSource(int source) {
    if (source >= 0 && source < PANEL_COUNT) {
        refreshPanel(source);
    } else if (source == SOURCE_PERIPHERAL_STATUS) {
        const PanelValues none;
        sourceRefreshed(SOURCE_PERIPHERAL_STATUS, none);
    }
}

void PanelView::SetDisplayOption(int panel, DisplayOption option, bool checked) {
    PanelControls& c = window_.panels[panel];
    CheckBox* boxes[] = {&c.chkAscii, &c.chkSigno, &c.chkHex, &c.chkHexW};
    boxes[option]->checked = checked;
}

void PanelView::refreshPanel(int p) {
    PanelControls& panel = window_.panels[p];
    PanelGrid& grid = panel.grDatos;
    const auto& bytes = panelData_[p];
    const bool wordRegion = InWordRegion(settings_.panelBase[p]);
    const int savedRow = grid.row;
    PanelValues values;
    values.graphLinked = window_.menus.mnVincPnl[p].checked;

    long long v = 0;
    for (int k = 0; k < 16; ++k) {
        const int r = k + 1;
        const long long b = bytes[k];
        if (rowMarked_[r][p] == 1) {
            grid.at(r, 1) = "*";
            grid.at(r, 2) = "*";
            grid.at(r, 3) = "*";
            values.marked[k] = true;  // a marked row is not fed to the graph
            continue;
        }
        grid.at(r, 1) = BitCellText(b, panel.chkAscii.checked);
        grid.at(r, 2) = ByteCellText(b, panel.chkHex.checked);
        if (wordRegion) {
            // 14-bit words on the even rows; the odd rows hold their second bytes.
            if (k % 2 == 0) {
                v = RegionWord(b, bytes[k + 1]);
                grid.at(r, 3) = WordCellText(v, panel.chkHexW.checked);
            } else {
                grid.at(r, 3) = "";
            }
        } else if (k < 15) {
            v = b + 256 * static_cast<long long>(bytes[k + 1]);
            if (!panel.chkHexW.checked && panel.chkSigno.checked && v > 32767) v -= 65536;
            grid.at(r, 3) = WordCellText(v, panel.chkHexW.checked);
        } else {
            v = b;  // the last byte starts no word of this block; its cell keeps its text
        }
        values.value[k] = static_cast<int>(v);
    }
    grid.row = savedRow;
    sourceRefreshed(p, values);
}

void PanelView::FillAddressColumn(int panel) {
    PanelGrid& grid = window_.panels[panel].grDatos;
    const int base = settings_.panelBase[panel];
    for (int r = 1; r <= 16; ++r) grid.at(r, 0) = AddressCellText(base, r);
}

void PanelView::FillEquColumn(int panel) {
    const int base = settings_.panelBase[panel];
    if (base >= WORD_REGION_BASE) return;  // the names are by byte address; word numbers have none
    PanelGrid& grid = window_.panels[panel].grDatos;
    for (int r = 1; r <= 16; ++r) {
        const int address = base + r - 1;
        // The table keeps the bytes of the files the names came from.
        grid.at(r, 4) =
            (address >= 0 && address < EQU_NAME_COUNT) ? Cp1252ToUtf8(equNames_[address]) : std::string();
    }
}

}  // namespace visor
