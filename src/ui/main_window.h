// The main window "Visor para Windows": the acquisition buttons, the three memory panels and the
// menu bar. It holds no behaviour of its own: every widget event goes to one operation of the
// Monitor, then all views refresh, and refresh() copies the core's window state back into the
// widgets. Geometry is the program's fixed layout in twips, converted to pixels.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "monitor/monitor.h"
#include "platform/qt/view_refresh.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStyle;
class QTableWidget;

namespace visor {

class BevelLabel;
class UpDownButton;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Monitor& monitor, ViewRefresh& views);
    ~MainWindow() override;

    // Copies the core's window state into the widgets.
    void refresh();

    QMenu* gridContextMenu() const { return popup_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PanelWidgets {
        QGroupBox* frPanel1 = nullptr;
        QPushButton* cmdNewDir = nullptr;
        QPushButton* cmdEnvio = nullptr;
        QPushButton* cmdCancelarEnvio = nullptr;
        QLabel* lbRx = nullptr;
        QLineEdit* txtDireccion = nullptr;
        UpDownButton* Spin = nullptr;
        UpDownButton* Spin_x3 = nullptr;
        QFrame* Shape1 = nullptr;
        BevelLabel* Panel3D1 = nullptr;
        BevelLabel* lbId = nullptr;
        UpDownButton* Spin_id = nullptr;
        QCheckBox* chkAscii = nullptr;
        QCheckBox* chkSigno = nullptr;
        QCheckBox* chkHex = nullptr;
        QCheckBox* chkHexW = nullptr;
        QTableWidget* grDatos = nullptr;
        QLineEdit* txtEditDato = nullptr;
        QPushButton* cmdFillByte = nullptr;
        QLineEdit* txtFillByte = nullptr;
        QPushButton* cmdFillWord = nullptr;
        QLineEdit* txtFillWord = nullptr;
    };

    void buildWindow();
    void buildPanel(int p, QWidget* central);
    void buildMenus();
    QMenu* addMenu(MenuItem& item, const char* name);  // a top-level menu
    QAction* addItem(QMenu* menu, MenuItem& item, const QString& name, std::function<void()> operation);
    void addSeparator(QMenu* menu, const char* name);

    // Runs one core operation for a widget event, then brings every window up to date.
    void run(const std::function<void()>& operation);
    // Windows of later work: their menu items exist and lead here until the windows do.
    void openPendingWindow(const char* menuItem);

    void refreshPanel(int p);
    void refreshGrid(int p);
    void gridRightButtonDown(int p, const QPoint& position, const QPoint& globalPosition);
    bool editorKey(int p, QKeyEvent* event);
    int panelOfEditor(QObject* watched) const;
    int panelOfGrid(QObject* watched) const;

    Monitor& monitor_;
    ViewRefresh& views_;
    int viewId_ = 0;

    QPushButton* cmdRecibir_ = nullptr;
    QPushButton* cmdDetener_ = nullptr;
    std::array<QCheckBox*, PANEL_COUNT> chkPanelEnabled_{};
    std::array<PanelWidgets, PANEL_COUNT> panels_{};
    QMenu* popup_ = nullptr;
    QStyle* checkBoxStyle_ = nullptr;
    std::vector<std::pair<QAction*, const MenuItem*>> menuItems_;
    Rect placedRect_{-1, -1, -1, -1};
};

}  // namespace visor
