// Renaming from the panels: a click on a panel's "Equ" column outside edit mode asks for a new name
// for that row's address, and the graph settings window's lists follow the new name.
#pragma once

#include "files/equ_symbols.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_view.h"

namespace visor {

class EquRenameOnClick {
public:
    EquRenameOnClick(EquSymbols& symbols, MainWindowControls& window, PanelView& view, PanelEditing& editing)
        : symbols_(symbols),
          window_(window),
          view_(view),
          clicks_(editing.nameCellClicked.connect([this](int panel) { nameCellClicked(panel); })) {}
    EquRenameOnClick(const EquRenameOnClick&) = delete;
    EquRenameOnClick& operator=(const EquRenameOnClick&) = delete;

    void nameCellClicked(int panel) {
        if (symbols_.RenameEqu(window_.panels[panel].grDatos)) view_.RefreshBindingLists(panel);
    }

private:
    EquSymbols& symbols_;
    MainWindowControls& window_;
    PanelView& view_;
    Connection clicks_;
};

}  // namespace visor
