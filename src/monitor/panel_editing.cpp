// Edit mode of a panel: the in-place cell editor, the fill buttons and the commit. Typed values
// are checked against their column's range and stored in panelData, then the panel is redrawn;
// nothing reaches the controller until the commit, which writes at once when the acquisition
// loop is idle and otherwise leaves the write to the panel's next turn in the loop.
#include "monitor/panel_editing.h"

#include <cmath>

#include "forms/text_rules.h"

namespace visor {

namespace {

constexpr const char* CAPTION_SEND = "Enviar";
constexpr const char* CAPTION_COMMIT = "OK";
constexpr const char* ERROR_TITLE = "Error";
constexpr const char* MSG_BIT_RANGE = "El valor debe estar entre 0 y 1";
constexpr const char* MSG_BYTE_RANGE = "El valor debe estar entre 0 y 255";
constexpr const char* MSG_BYTE_HEX_RANGE = "El valor debe estar entre 0 y FF";
constexpr const char* MSG_WORD_RANGE = "El valor debe estar entre -32768 y 32767";
constexpr const char* MSG_WORD_HEX_RANGE = "El valor debe estar entre 0 y FFFF";

// Grid lines make each cell a little larger than its nominal size.
constexpr double CELL_SPACING = 1.06;
constexpr double ROW_STEP_DIVISOR = 17 * 1.03;

int nearest(double x) {
    // Halves to even, as the platform's integer conversion did.
    return static_cast<int>(std::nearbyint(x));
}

void storeWord(std::array<std::int16_t, 17>& bytes, int k, long long n) {
    const long long pattern = n & 0xFFFF;  // two's complement for negative words
    bytes[k] = static_cast<std::int16_t>(pattern & 0xFF);
    bytes[k + 1] = static_cast<std::int16_t>(pattern >> 8);
}

}  // namespace

PanelEditing::PanelEditing(AppSettings& settings, PanelData& panelData, MainWindowControls& window,
                           PanelView& view, PanelWriter& writer, Desktop& desktop)
    : settings_(settings),
      panelData_(panelData),
      window_(window),
      view_(view),
      writer_(writer),
      desktop_(desktop) {}

void PanelEditing::ToggleEdit(int p) {
    PanelControls& panel = window_.panels[p];
    if (inEditMode(p)) {
        leaveEditMode(p, MODE_WRITE_PENDING);
        writer_.PanelCommitted(p);
        return;
    }
    panel.cmdEnvio.caption = CAPTION_COMMIT;
    panel.cmdNewDir.enabled = false;
    window_.chkPanelEnabled[p].enabled = false;
    panel.cmdCancelarEnvio.visible = true;
    settings_.panelMode[p] = MODE_EDITING;
    modeChanged(p);
}

void PanelEditing::CancelEdit(int p) { leaveEditMode(p, MODE_IDLE); }

void PanelEditing::leaveEditMode(int p, int mode) {
    PanelControls& panel = window_.panels[p];
    panel.cmdEnvio.caption = CAPTION_SEND;
    panel.cmdNewDir.enabled = true;
    window_.chkPanelEnabled[p].enabled = true;
    panel.cmdCancelarEnvio.visible = false;
    settings_.panelMode[p] = static_cast<std::int16_t>(mode);
    panel.txtEditDato.visible = false;
    modeChanged(p);
}

void PanelEditing::GridClick(int p) {
    if (settings_.panelMode[p] == MODE_EDITING) {
        OpenCellEditor(p);
    } else if (window_.panels[p].grDatos.col == 4) {
        nameCellClicked(p);
    }
}

void PanelEditing::SelectCell(int p, int row, int col) {
    PanelGrid& grid = window_.panels[p].grDatos;
    if (row < 0 || row >= PanelGrid::rows || col < 0 || col >= PanelGrid::cols) return;
    grid.row = row;
    grid.col = col;
}

void PanelEditing::GridDoubleClick(int p) {
    ToggleEdit(p);
    GridClick(p);
}

void PanelEditing::OpenCellEditor(int p) {
    PanelControls& panel = window_.panels[p];
    const PanelGrid& grid = panel.grDatos;
    TextBox& editor = panel.txtEditDato;
    editor.visible = false;
    // The header row holds no value to edit.
    if (grid.row < 1 || grid.row >= PanelGrid::rows || grid.col < 0 || grid.col >= PanelGrid::cols) return;
    editCol[p] = grid.col;
    editRow[p] = grid.row;

    int x = 0;
    for (int c = 0; c < editCol[p]; ++c) x = nearest(x + grid.colWidth[c] * CELL_SPACING);
    int y = 0;
    for (int r = 0; r < editRow[p]; ++r) y = nearest(y + grid.rowHeight[r] * CELL_SPACING);
    editor.rect = Rect{x + GRID_RECT.left, y + GRID_RECT.top, grid.colWidth[editCol[p]], EDITOR_HEIGHT};
    editor.text = grid.at(editRow[p], editCol[p]);  // loading the cell is not an edit
    editor.visible = true;
    editor.focus.Ask();
}

void PanelEditing::EditorTextChanged(int p, const std::string& text) {
    window_.panels[p].txtEditDato.text = text;
    ApplyEditorText(p);
}

void PanelEditing::ApplyEditorText(int p) {
    PanelControls& panel = window_.panels[p];
    if (!panel.txtEditDato.visible) return;
    const int k = editRow[p] - 1;
    if (k < 0 || k > 15) return;
    const std::string& text = panel.txtEditDato.text;
    auto& bytes = panelData_[p];
    const auto refuse = [this](const char* message) {
        desktop_.messageBox(message, MB_ICON_QUESTION, ERROR_TITLE);
    };

    switch (editCol[p]) {
        case 1: {
            const long long n = DecimalValue(text);
            if (n < 0 || n > 1) return refuse(MSG_BIT_RANGE);
            bytes[k] = static_cast<std::int16_t>((bytes[k] & 254) | n);
            break;
        }
        case 2: {
            long long n;
            if (panel.chkHex.checked) {
                n = HexValue(text);
                if (n > 0xFF) return refuse(MSG_BYTE_HEX_RANGE);
            } else {
                n = DecimalValue(text);
                if (n < 0 || n > 255) return refuse(MSG_BYTE_RANGE);
            }
            bytes[k] = static_cast<std::int16_t>(n);
            break;
        }
        case 3: {
            if (k == 15) return;  // the last row starts no word inside the block
            long long n;
            if (panel.chkHexW.checked) {
                n = HexValue(text);
                if (n > 0xFFFF) return refuse(MSG_WORD_HEX_RANGE);
            } else {
                n = DecimalValue(text);
                if (n < -32768 || n > 32767) return refuse(MSG_WORD_RANGE);
            }
            storeWord(bytes, k, n);
            break;
        }
        default:
            break;  // address and name columns hold no data
    }
    view_.RefreshSource(p);
}

void PanelEditing::MoveEditor(int p, int key) {
    PanelControls& panel = window_.panels[p];
    TextBox& editor = panel.txtEditDato;
    switch (key) {
        case KEY_RETURN:
            ToggleEdit(p);
            return;
        case KEY_ESCAPE:
            CancelEdit(p);
            return;
        case KEY_DOWN:
        case KEY_UP:
            break;
        default:
            return;  // the text box handles the other keys itself
    }
    const double h = GRID_RECT.height / ROW_STEP_DIVISOR;
    double t;
    if (key == KEY_DOWN) {
        t = editor.rect.top + h;
        if (t > GRID_RECT.top + GRID_RECT.height - h) {
            t = GRID_RECT.top + h;
            editRow[p] = 1;
        } else {
            editRow[p] = editRow[p] + 1;
        }
    } else {
        t = editor.rect.top - h;
        if (t < GRID_RECT.top + h) {
            t = GRID_RECT.top + h;
            editRow[p] = 1;
        } else {
            editRow[p] = editRow[p] - 1;
        }
    }
    // Keep the row a data row whatever the editor's position says.
    if (editRow[p] < 1) editRow[p] = 1;
    if (editRow[p] > 16) editRow[p] = 16;
    editor.rect.top = nearest(t);
    PanelGrid& grid = panel.grDatos;
    grid.row = editRow[p];
    grid.col = editCol[p];
    editor.text = grid.at(editRow[p], editCol[p]);
    editor.focus.Ask();  // selects the whole text
}

void PanelEditing::FillBytes(int p) {
    PanelControls& panel = window_.panels[p];
    if (!inEditMode(p)) ToggleEdit(p);
    const long long n = DecimalValue(panel.txtFillByte.text);
    // A block write carries bytes only: a value that is no byte is refused, not cut down.
    if (n < 0 || n > 255) return desktop_.messageBox(MSG_BYTE_RANGE, MB_ICON_QUESTION, ERROR_TITLE);
    for (int k = 0; k < 16; ++k) {
        panelData_[p][k] = static_cast<std::int16_t>(n);
        panel.grDatos.at(k + 1, 2) = panel.txtFillByte.text;
    }
    view_.DataFilled(p);
}

void PanelEditing::FillWords(int p) {
    PanelControls& panel = window_.panels[p];
    if (!inEditMode(p)) ToggleEdit(p);
    const long long n = DecimalValue(panel.txtFillWord.text);
    if (n < -32768 || n > 32767) return desktop_.messageBox(MSG_WORD_RANGE, MB_ICON_QUESTION, ERROR_TITLE);
    for (int k = 0; k < 16; k += 2) {
        storeWord(panelData_[p], k, n);
        panel.grDatos.at(k + 1, 3) = panel.txtFillWord.text;
    }
    view_.DataFilled(p);
}

void PanelEditing::FillByteTextChanged(int p, const std::string& text) {
    window_.panels[p].txtFillByte.text = text;
}
void PanelEditing::FillWordTextChanged(int p, const std::string& text) {
    window_.panels[p].txtFillWord.text = text;
}

}  // namespace visor
