// The main window: the reception buttons, the three memory panels (ui/memory_panel.h) and the
// menu bar. Every menu item and button goes to one operation of the MainForm; the window base
// copies the MainForm's controls record back.
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

#include "platform/qt/qt_serial_port.h"
#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

namespace {

// The classic narrow gap between a check box and its caption: "Hex" and "(-)" have only a few
// pixels to spare. (A style sheet would do it too, but would drop the window's palette.)
class CheckBoxStyle : public QProxyStyle {
public:
    CheckBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

MainWindow::MainWindow(MainForm& mainForm, ViewRefresh& views)
    // Disabled controls keep their white boxes and show dark grey text: the address box is always
    // disabled and must stay readable, and a switched-off panel must still show its values.
    : WindowBase(views, mainForm.controls, mainForm.controls.window, nullptr,
                 {.name = QStringLiteral("Visor"),
                  .flags = Qt::Window,
                  .colours = WindowColours::ClassicWhiteBoxes}),
      mainForm_(mainForm) {
    // The menus first: the panels pop up the grids' context menu.
    buildMenus();
    buildWindow();
    startRefreshing();
}

void MainWindow::buildWindow() {
    checkBoxStyle_ = new CheckBoxStyle;
    checkBoxStyle_->setParent(this);

    QWidget* central = clientArea();

    cmdRecibir_ = Place(new QPushButton(central), QStringLiteral("cmdRecibir"), 0, 60, 795, 255);
    cmdDetener_ = Place(new QPushButton(central), QStringLiteral("cmdDetener"), 840, 60, 795, 255);
    connectToCore(cmdRecibir_, &QPushButton::clicked, [this] { mainForm_.Recibir(); });
    connectToCore(cmdDetener_, &QPushButton::clicked, [this] { mainForm_.Detener(); });

    for (int p = 0; p < PANEL_COUNT; ++p) {
        panels_[p] = new MemoryPanel(p, central, mainForm_, checkBoxStyle_,
                                     [this](const std::function<void()>& operation) { run(operation); });
        connect(panels_[p], &MemoryPanel::rightButtonAt, this,
                [this](const QPoint& globalPosition) { popupAt_ = globalPosition; });
        onCommand(mainForm_.controls.panels[p].txtEditDato.focus,
                  [this, p] { GiveFocus(panels_[p]->cellEditor()); });
    }
    onCommand(mainForm_.controls.popupMenu, [this] { popup_->popup(popupAt_); });

    // Each "Activado" box straddles the top edge of its frame, so it sits above the frame.
    for (int p = 0; p < PANEL_COUNT; ++p) {
        auto* chk = Place(new QCheckBox(central), Indexed("chkPanelEnabled", p), 2280 + PANEL_PITCH_TWIPS * p,
                          240, 1095, 195);
        chk->setAutoFillBackground(true);
        chk->setStyle(checkBoxStyle_);
        chk->raise();
        connectToCore(chk, &QCheckBox::clicked,
                      [this, p](bool checked) { mainForm_.SetPanelEnabled(p, checked); });
        chkPanelEnabled_[p] = chk;
    }
}

QMenu* MainWindow::addMenu(MenuItem& item, const char* name) {
    auto* menu = new QMenu(Q(item.caption), this);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menuBar()->addMenu(menu);
    menuItems_.emplace_back(menu->menuAction(), &item);
    return menu;
}

QAction* MainWindow::addItem(QMenu* menu, MenuItem& item, const QString& name,
                             std::function<void()> operation) {
    QAction* action = menu->addAction(Q(item.caption));
    action->setObjectName(name);
    connectToCore(action, &QAction::triggered, std::move(operation));
    menuItems_.emplace_back(action, &item);
    return action;
}

void MainWindow::addSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

void MainWindow::buildMenus() {
    MainMenus& m = mainForm_.controls.menus;

    QMenu* archivo = addMenu(m.mnArchivo, "mnArchivo");
    // The menu opens with its separator: Qt would hide one that leads.
    archivo->setSeparatorsCollapsible(false);
    addSeparator(archivo, "zz1");
    QAction* end = archivo->addAction(Q(m.mnEnd.caption));
    end->setObjectName(QStringLiteral("mnEnd"));
    connectToCore(end, &QAction::triggered, [this] { mainForm_.Salir(); });
    menuItems_.emplace_back(end, &m.mnEnd);

    QMenu* com = addMenu(m.mncomunicacion, "mncomunicacion");
    addItem(com, m.mnRecibir, QStringLiteral("mnRecibir"), [this] { mainForm_.Recibir(); });
    addItem(com, m.mnDetener, QStringLiteral("mnDetener"), [this] { mainForm_.Detener(); });
    addItem(com, m.mnRecibirUnaSolaVez, QStringLiteral("mnRecibirUnaSolaVez"),
            [this] { mainForm_.RecibirUnaSolaVez(); });
    addSeparator(com, "zz2");
    addItem(com, m.mnSeteosComm, QStringLiteral("mnSeteosComm"), [this] { mainForm_.Seteos(); });
    addItem(com, m.mnPuertoA, QStringLiteral("mnPuertoA"), [this] { mainForm_.PuertoA(); });
    addItem(com, m.mnPuertob, QStringLiteral("mnPuertob"), [this] { mainForm_.PuertoB(); });
    addSeparator(com, "zz4");
    // Each port item tells which device it stands for.
    com->setToolTipsVisible(true);
    for (int n = 1; n <= static_cast<int>(m.mnCom.size()); ++n) {
        QAction* item = addItem(com, m.mnCom[n - 1], QStringLiteral("mnCom%1").arg(n),
                                [this, n] { mainForm_.SelectCom(n); });
        item->setToolTip(Q(QtSerialPort::DeviceForPort(n)));
    }
    addSeparator(com, "zz3");
    addItem(com, m.mnAuto, QStringLiteral("mnAuto"), [this] { mainForm_.Autobusqueda(); });
    addSeparator(com, "zz7");
    addItem(com, m.mnTrafico, QStringLiteral("mnTrafico"), [this] { mainForm_.MonitorDeTrafico(); });
    addSeparator(com, "zz8");
    addItem(com, m.mnGrabarRegistro, QStringLiteral("mnGrabarRegistro"),
            [this] { mainForm_.GrabarRegistro(); });
    addSeparator(com, "zz9");
    addItem(com, m.mnPublicacion, QStringLiteral("mnPublicacion"), [this] { mainForm_.PublicacionMqtt(); });

    QMenu* equs = addMenu(m.mnEqus, "mnEqus");
    addItem(equs, m.mnExtraerDeArchivo, QStringLiteral("mnExtraerDeArchivo"),
            [this] { mainForm_.ExtraerDeArchivo(); });
    addItem(equs, m.mnSalvaEqus, QStringLiteral("mnSalvaEqus"), [this] { mainForm_.SalvaEqus(); });
    addItem(equs, m.mnCargaqus, QStringLiteral("mnCargaqus"), [this] { mainForm_.CargaEqus(); });
    addItem(equs, m.mnBorrarEqu, QStringLiteral("mnBorrarEqu"), [this] { mainForm_.EraseEqus(); });

    QMenu* graficos = addMenu(m.nmGraficos, "nmGraficos");
    QAction* verGrafico =
        addItem(graficos, m.mnVerGrafico, QStringLiteral("mnVerGrafico"), [this] { mainForm_.VerGrafico(); });
    verGrafico->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    verGrafico->setShortcutContext(Qt::WindowShortcut);
    addSeparator(graficos, "zz5");
    for (int j = 0; j < static_cast<int>(m.mnVincPnl.size()); ++j)
        addItem(graficos, m.mnVincPnl[j], Indexed("mnVincPnl", j),
                [this, j] { mainForm_.addressing.LinkGraph(j); });
    addSeparator(graficos, "zz6");
    addItem(graficos, m.mnDispG, QStringLiteral("mnDispG"), [this] { mainForm_.DisplayGrande(0); });
    addItem(graficos, m.mnDispG2, QStringLiteral("mnDispG2"), [this] { mainForm_.DisplayGrande(1); });
    addItem(graficos, m.mnDispG3, QStringLiteral("mnDispG3"), [this] { mainForm_.DisplayGrande(2); });
    addSeparator(graficos, "zz10");
    addItem(graficos, m.mnAbrirRegistro, QStringLiteral("mnAbrirRegistro"),
            [this] { mainForm_.AbrirRegistro(); });

    QMenu* perifericos = addMenu(m.mnPerifericos, "mnPerifericos");
    addItem(perifericos, m.mnMirax, QStringLiteral("mnMirax"), [this] { mainForm_.Mirax(); });
    addItem(perifericos, m.mnMemoria, QStringLiteral("mnMemoria"), [this] { mainForm_.Memoria(); });

    // "PopUp1" only holds the grids' context menu and never appears in the menu bar.
    popup_ = new QMenu(Q(m.mnPopup1.caption), this);
    popup_->setObjectName(QStringLiteral("mnPopup1"));
    popup_->menuAction()->setObjectName(QStringLiteral("mnPopup1"));
    addItem(popup_, m.mnMarcar, QStringLiteral("mnMarcar"), [this] { mainForm_.addressing.ToggleRowMark(); });
}

// An exchange changes one or two panels (a grid, the lamps): the record is compared with what the
// widgets show once, control by control, and only what changed is written and copied. The menus
// are compared as one, and written all together when any of them changed.
void MainWindow::catchUp(MainWindowControls& shown, bool all) {
    const MainWindowControls& s = mainForm_.controls;
    if (TakeChange(shown.caption, s.caption, all)) applyTitle();
    CatchUp(cmdRecibir_, shown.cmdRecibir, s.cmdRecibir, all);
    CatchUp(cmdDetener_, shown.cmdDetener, s.cmdDetener, all);
    for (int p = 0; p < PANEL_COUNT; ++p) {
        CatchUp(chkPanelEnabled_[p], shown.chkPanelEnabled[p], s.chkPanelEnabled[p], all);
        panels_[p]->catchUp(shown.panels[p], s.panels[p], shown.frPanel1[p], s.frPanel1[p], all);
    }
    if (TakeChange(shown.menus, s.menus, all))
        for (auto& [action, item] : menuItems_) Apply(action, *item);
}

}  // namespace visor
