// Which controller and which block a panel shows. Every change of the address text goes through
// ApplyAddress, which keeps panelBase a multiple of 16 within 0..688 and redraws the address and
// name columns; the value columns keep the old block until the panel is next read or edited.
// They work also while the panel edits or holds a committed write: the commit takes the block and
// controller the panel shows at that moment, and its write goes there (link/acquisition.h).
#include "monitor/panel_addressing.h"

#include <algorithm>

#include "forms/text_rules.h"

namespace visor {

namespace {

constexpr const char* ERROR_TITLE = "Error";
constexpr const char* MSG_ADDRESS_MAX = "El valor máximo es 688";
constexpr const char* PROMPT_ADDRESS =
    "Esriba la nueva dirección de memoria del PLC: se ajustará automáticamente";
constexpr const char* TITLE_ADDRESS = "Nueva dirección";
constexpr const char* PROMPT_ID = "Esriba el nuevo valor de Id del PLC: debe ser entre 1 y 255";
constexpr const char* TITLE_ID = "Nuevo Id";
constexpr const char* MSG_ID_RANGE = "El valor de Id debe ser entre 1 y 255";
constexpr int MIN_STATION = 1;
constexpr int MAX_STATION = 255;
constexpr int MENU_LINK_COUNT = 4;

}  // namespace

PanelAddressing::PanelAddressing(AppSettings& settings, MainWindowControls& window, PanelView& view,
                                 RowMarks& rowMarked, GraphLinkState& graph, Desktop& desktop)
    : settings_(settings),
      window_(window),
      view_(view),
      rowMarked_(rowMarked),
      graph_(graph),
      desktop_(desktop) {}

void PanelAddressing::SetAddressText(int p, const std::string& text) {
    TextBox& box = window_.panels[p].txtDireccion;
    if (box.text == text) return;
    box.text = text;
    ApplyAddress(p);
}

void PanelAddressing::ApplyAddress(int p) {
    TextBox& box = window_.panels[p].txtDireccion;
    const long long a = DecimalValue(box.text);
    // No request can carry a negative block: a negative address is taken as 0.
    const long long q = a < 0 ? 0 : a / 16;
    if (q * 16 > MAX_PANEL_BASE) {
        desktop_.messageBox(MSG_ADDRESS_MAX, MB_ICON_STOP, ERROR_TITLE);
        // The box shows the address in force, not the refused one.
        box.text = Decimal(settings_.panelBase[p]);
        return;
    }
    settings_.panelBase[p] = static_cast<std::int16_t>(q * 16);
    box.text = Decimal(settings_.panelBase[p]);  // normalised without running this again
    view_.FillAddressColumn(p);
    view_.FillEquColumn(p);
    view_.RefreshBindingLists(p);
}

void PanelAddressing::SpinDown(int p) { stepAddress(p, -16); }
void PanelAddressing::SpinUp(int p) { stepAddress(p, 16); }
void PanelAddressing::SpinX3Down(int p) { stepAddress(p, -48); }
void PanelAddressing::SpinX3Up(int p) { stepAddress(p, 48); }

void PanelAddressing::stepAddress(int p, int delta) {
    const long long b = DecimalValue(window_.panels[p].txtDireccion.text);
    SetAddressText(p, Decimal(std::clamp<long long>(b + delta, 0, MAX_PANEL_BASE)));
}

void PanelAddressing::NewAddressDialog(int p) {
    TextBox& box = window_.panels[p].txtDireccion;
    const std::string answer = desktop_.inputBox(PROMPT_ADDRESS, TITLE_ADDRESS, box.text);
    if (answer.empty()) return;
    SetAddressText(p, answer);
}

void PanelAddressing::SpinIdDown(int p) {
    settings_.panelStation[p] =
        static_cast<std::int16_t>(std::max(settings_.panelStation[p] - 1, MIN_STATION));
    window_.panels[p].lbId.caption = Decimal(settings_.panelStation[p]);
}

void PanelAddressing::SpinIdUp(int p) {
    settings_.panelStation[p] =
        static_cast<std::int16_t>(std::min(settings_.panelStation[p] + 1, MAX_STATION));
    window_.panels[p].lbId.caption = Decimal(settings_.panelStation[p]);
}

void PanelAddressing::IdMouseDown(int p) { window_.panels[p].lbId.pressed = true; }

void PanelAddressing::IdMouseUp(int p) {
    BevelPanel& id = window_.panels[p].lbId;
    id.pressed = false;
    const std::string answer = desktop_.inputBox(PROMPT_ID, TITLE_ID, Decimal(settings_.panelStation[p]));
    if (answer.empty()) return;
    const long long n = DecimalValue(answer);
    if (n > MAX_STATION || n < MIN_STATION) {
        desktop_.messageBox(MSG_ID_RANGE, MB_ICON_STOP, ERROR_TITLE);
        return;
    }
    settings_.panelStation[p] = static_cast<std::int16_t>(n);
    id.caption = Decimal(n);
}

void PanelAddressing::LinkGraph(int j) {
    if (j < 0 || j >= MENU_LINK_COUNT) return;
    for (auto& item : window_.menus.mnVincPnl) item.checked = false;
    window_.menus.mnVincPnl[j].checked = true;
    graph_.graphLink = j;
}

void PanelAddressing::GridMouseDown(int p, int button, int row, int col) {
    if (button != MOUSE_RIGHT) return;
    // "Marcar" acts on the grid's current row: the row under the pointer becomes it first, so the
    // mark lands where the user clicked.
    PanelGrid& grid = window_.panels[p].grDatos;
    if (row >= 0 && row < PanelGrid::rows && col >= 0 && col < PanelGrid::cols) {
        grid.row = row;
        grid.col = col;
    }
    popupRow = grid.row;
    popupPanel = p;
    window_.popupMenu.Ask();
}

void PanelAddressing::ToggleRowMark() {
    if (popupRow < 0 || popupRow >= static_cast<int>(rowMarked_.size())) return;
    if (popupPanel < 0 || popupPanel >= PANEL_COUNT) return;
    std::int16_t& mark = rowMarked_[popupRow][popupPanel];
    mark = mark == 0 ? 1 : 0;
}

}  // namespace visor
