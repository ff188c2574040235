// Editing a panel's values in place, the fill buttons and the commit that writes the block.
// Edits change panelData and the grid only; the controller is written by the commit, at once
// when the acquisition is idle, otherwise on the panel's next turn in the acquisition loop.
#pragma once

#include <functional>
#include <string>

#include "files/app_settings.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_data.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"

namespace visor {

class PanelEditing {
public:
    PanelEditing(AppSettings& settings, PanelData& panelData, MainWindowControls& window, PanelView& view,
                 Desktop& desktop);

    void ToggleEdit(int p);
    void CancelEdit(int p);
    // The grid's click: the cell editor in MODE_EDITING, otherwise the name editor for column 4.
    void GridClick(int p);
    void GridDoubleClick(int p);
    void OpenCellEditor(int p);
    // The user changed the editor's text to `text` (every keystroke).
    void EditorTextChanged(int p, const std::string& text);
    void ApplyEditorText(int p);
    void MoveEditor(int p, int key);
    void FillBytes(int p);
    void FillWords(int p);

    std::array<int, 4> editCol{};
    std::array<int, 4> editRow{};

    // Installed by the application: the commit's block write (at once or by the acquisition
    // loop, which decides) and the name editor of column 4.
    std::function<void(int)> panelCommitted;
    std::function<void(int)> renameEqu;

private:
    // Back to "Enviar": the commit leaves the panel MODE_WRITE_PENDING, the cancel MODE_IDLE.
    void leaveEditMode(int p, int mode);

    AppSettings& settings_;
    PanelData& panelData_;
    MainWindowControls& window_;
    PanelView& view_;
    Desktop& desktop_;
};

}  // namespace visor
