// The panel grid: each read of panel p becomes its reading, in the formats its check boxes choose,
// and the reading becomes the texts of columns 1..3 of panel p's grid; the same reading goes to
// those connected. Columns 0 and 4 (address and name) change only with the base address or the
// name table.
#include "monitor/panel_view.h"

#include <utility>

#include "forms/text_rules.h"
#include "reading/cell_texts.h"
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
        show(readingOfData(source));
    } else if (source == SOURCE_PERIPHERAL_STATUS) {
        sourceRefreshed(SOURCE_PERIPHERAL_STATUS);
    }
}

PanelReading PanelView::readingOfData(int p) const {
    PanelReading reading;
    reading.panel = p;
    reading.controller = settings_.panelStation[p];
    reading.base = settings_.panelBase[p];
    reading.shown = true;
    for (int k = 0; k < 16; ++k) reading.bytes[k] = panelData_[p][k];
    reading.format = FormatOf(p, reading.base);
    reading.values = ShownValues(reading.bytes, reading.format);
    reading.names = NamesAt(reading.base);
    return reading;
}

void PanelView::DataFilled(int p) {
    if (p >= 0 && p < PANEL_COUNT) panelHeld(readingOfData(p));
}

void PanelView::PanelExchanged(const PanelExchange& e) {
    const int p = e.panel;
    if (p < 0 || p >= PANEL_COUNT) return;
    PanelReading reading;
    reading.wallClockMs = e.wallClockMs;
    reading.monotonicMs = e.monotonicMs;
    reading.panel = p;
    reading.controller = e.controller;
    reading.base = e.base;
    switch (e.outcome) {
        case ExchangeOutcome::Valid:
            reading.failure = ReadFailure::None;
            break;
        case ExchangeOutcome::BadCheck:
            reading.failure = ReadFailure::DamagedReply;
            break;
        case ExchangeOutcome::Timeout:
            reading.failure = e.portOpen ? ReadFailure::NoAnswer : ReadFailure::PortClosed;
            break;
        case ExchangeOutcome::PortFailed:
            reading.failure = ReadFailure::PortClosed;
            break;
    }
    reading.doubtful = reading.valid() && !e.replyNamedRequest;
    reading.shown = reading.valid() && e.stored;
    reading.bytes = e.bytes;
    reading.format = FormatOf(p, reading.base);
    if (reading.valid()) reading.values = ShownValues(reading.bytes, reading.format);
    reading.names = NamesAt(reading.base);
    if (reading.shown) show(reading);
    panelRead(reading);
}

PanelFormat PanelView::FormatOf(int p, int base) const {
    const PanelControls& panel = window_.panels[p];
    PanelFormat format;
    format.ascii = panel.chkAscii.checked;
    format.signedWords = panel.chkSigno.checked;
    format.byteHex = panel.chkHex.checked;
    format.wordHex = panel.chkHexW.checked;
    format.wordRegion = InWordRegion(base);
    format.graphLinked = window_.menus.mnVincPnl[p].checked;
    for (int k = 0; k < 16; ++k) format.marked[k] = rowMarked_[k + 1][p] == 1;
    return format;
}

std::array<std::string, 16> PanelView::NamesAt(int base) const {
    std::array<std::string, 16> names{};
    if (base >= WORD_REGION_BASE) return names;  // the names are by byte address; word numbers have none
    for (int k = 0; k < 16; ++k) {
        const int address = base + k;
        if (address < 0 || address >= EQU_NAME_COUNT) continue;
        const std::string& name = equNames_[address];
        const std::size_t end = name.find_last_not_of(' ');
        // A blank name is no name.
        if (end != std::string::npos) names[k] = Cp1252ToUtf8(name.substr(0, end + 1));
    }
    return names;
}

void PanelView::SetDisplayOption(int panel, DisplayOption option, bool checked) {
    PanelControls& c = window_.panels[panel];
    CheckBox* boxes[] = {&c.chkAscii, &c.chkSigno, &c.chkHex, &c.chkHexW};
    boxes[option]->checked = checked;
}

void PanelView::show(const PanelReading& reading) {
    PanelGrid& grid = window_.panels[reading.panel].grDatos;
    const int savedRow = grid.row;
    for (int k = 0; k < 16; ++k) {
        const int r = k + 1;
        RowTexts texts = ReadingRowTexts(reading, k);
        grid.at(r, 1) = std::move(texts.bit);
        grid.at(r, 2) = std::move(texts.byte);
        if (texts.word) grid.at(r, 3) = std::move(*texts.word);
    }
    grid.row = savedRow;
    sourceRefreshed(reading.panel);
    panelShown(reading);
    panelHeld(reading);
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
