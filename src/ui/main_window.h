// The main window "Visor para Windows": the acquisition buttons, the three memory panels and the
// menu bar. It holds no behaviour of its own: every widget event goes to one operation of the
// MainForm, then all windows refresh; the window copies what changed of the MainForm's controls
// record back into the widgets. Geometry is the program's fixed layout in twips, converted to pixels.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "monitor/main_form.h"
#include "platform/qt/view_refresh.h"
#include "ui/memory_panel.h"
#include "ui/window_base.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QStyle;

namespace visor {

class MainWindow : public WindowBase<QMainWindow, MainWindowControls> {
    Q_OBJECT
public:
    MainWindow(MainForm& mainForm, ViewRefresh& views);

    QMenu* gridContextMenu() const { return popup_; }

private:
    void catchUp(MainWindowControls& shown, bool all) override;
    // Closing the main window ends the program, as "&Salir" does.
    void closeCommand() override { mainForm_.Salir(); }

    void buildWindow();
    void buildMenus();
    QMenu* addMenu(MenuItem& item, const char* name);  // a top-level menu
    QAction* addItem(QMenu* menu, MenuItem& item, const QString& name, std::function<void()> operation);
    void addSeparator(QMenu* menu, const char* name);

    MainForm& mainForm_;
    QPushButton* cmdRecibir_ = nullptr;
    QPushButton* cmdDetener_ = nullptr;
    std::array<QCheckBox*, PANEL_COUNT> chkPanelEnabled_{};
    std::array<MemoryPanel*, PANEL_COUNT> panels_{};
    QMenu* popup_ = nullptr;
    QPoint popupAt_;  // where the grids' context menu pops up: the last right button press
    QStyle* checkBoxStyle_ = nullptr;
    std::vector<std::pair<QAction*, const MenuItem*>> menuItems_;
};

}  // namespace visor
