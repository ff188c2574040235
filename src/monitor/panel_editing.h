// Editing a panel's values in place, the fill buttons and the commit that writes the block.
// Edits change panelData and the grid only; the controller is written by the commit, at once
// when the acquisition is idle, otherwise on the panel's next turn in the acquisition loop.
#pragma once

#include <array>
#include <string>

#include "forms/signal.h"
#include "link/panel_data.h"
#include "link/panel_writer.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"

namespace visor {

class PanelEditing {
public:
    PanelEditing(AppSettings& settings, PanelData& panelData, MainWindowControls& window, PanelView& view,
                 PanelWriter& writer, Desktop& desktop);

    bool inEditMode(int p) const { return settings_.panelMode[p] == MODE_EDITING; }

    void ToggleEdit(int p);
    void CancelEdit(int p);
    // The grid's click: the cell editor in MODE_EDITING, otherwise the name editor for column 4.
    void GridClick(int p);
    void GridDoubleClick(int p);
    // The user made (row, col) the grid's current cell.
    void SelectCell(int p, int row, int col);
    void OpenCellEditor(int p);
    // The user changed the editor's text to `text` (every keystroke).
    void EditorTextChanged(int p, const std::string& text);
    void ApplyEditorText(int p);
    void MoveEditor(int p, int key);
    void FillBytes(int p);
    void FillWords(int p);
    // The user changed the text of a fill box.
    void FillByteTextChanged(int p, const std::string& text);
    void FillWordTextChanged(int p, const std::string& text);

    std::array<int, 4> editCol{};
    std::array<int, 4> editRow{};

    // A click on the name column of a panel outside edit mode (the names' editor follows it).
    Signal<int> nameCellClicked;
    // Panel p entered or left edit mode (its panelMode changed).
    Signal<int> modeChanged;

private:
    // Back to "Enviar": the commit leaves the panel MODE_WRITE_PENDING, the cancel MODE_IDLE.
    void leaveEditMode(int p, int mode);

    AppSettings& settings_;
    PanelData& panelData_;
    MainWindowControls& window_;
    PanelView& view_;
    PanelWriter& writer_;
    Desktop& desktop_;
};

}  // namespace visor
