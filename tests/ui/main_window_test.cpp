// The main window over the simulated platform: its controls, menus and the routing of a few
// widget events to the core, checked on the offscreen platform.
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/visor_app.h"
#include "app_over_fakes.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "ui/bevel_panel.h"
#include "ui/cell_grid.h"
#include "ui/geometry.h"
#include "ui/program_fonts.h"
#include "ui/up_down_button.h"
#include "widget_checks.h"

using namespace visor;

namespace {

struct Harness : test::AppOverFakes {
    MainWindow window{app.mainForm, views};

    Harness() {
        app.Start();
        views.refreshAll();
        window.show();
    }

    template <class W>
    W* find(const QString& name) {
        return test::FindWidget<W>(window, name);
    }
};

QString Name(const char* base, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(index);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Harness> h;

    template <class W>
    W* must(const QString& name) {
        return h->find<W>(name);
    }

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void init() { h = std::make_unique<Harness>(); }
    void cleanup() { h.reset(); }

    void everyPanelControlIsInItsFrame() {
        auto* central = h->window.centralWidget();
        for (int p = 0; p < PANEL_COUNT; ++p) {
            auto* frame = must<QGroupBox>(Name("frPanel1", p));
            QVERIFY(frame);
            QCOMPARE(frame->parentWidget(), central);
            QVERIFY2(central->rect().contains(frame->geometry()), qPrintable(frame->objectName()));

            const QList<QPair<QString, const QMetaObject*>> inside = {
                {Name("cmdNewDir", p), &QPushButton::staticMetaObject},
                {Name("cmdEnvio", p), &QPushButton::staticMetaObject},
                {Name("cmdCancelarEnvio", p), &QPushButton::staticMetaObject},
                {Name("lbRx", p), &QLabel::staticMetaObject},
                {Name("txtDireccion", p), &QLineEdit::staticMetaObject},
                {Name("Spin", p), &UpDownButton::staticMetaObject},
                {Name("Spin_x3", p), &UpDownButton::staticMetaObject},
                {Name("Shape1", p), &QFrame::staticMetaObject},
                {Name("Panel3D1", p + 3), &BevelLabel::staticMetaObject},
                {Name("lbId", p), &BevelLabel::staticMetaObject},
                {Name("Spin_id", p), &UpDownButton::staticMetaObject},
                {Name("chkAscii", p), &QCheckBox::staticMetaObject},
                {Name("chkSigno", p), &QCheckBox::staticMetaObject},
                {Name("chkHex", p), &QCheckBox::staticMetaObject},
                {Name("chkHexW", p), &QCheckBox::staticMetaObject},
                {Name("grDatos", p), &CellGrid::staticMetaObject},
                {Name("txtEditDato", p), &QLineEdit::staticMetaObject},
                {Name("cmdFillByte", p), &QPushButton::staticMetaObject},
                {Name("txtFillByte", p), &QLineEdit::staticMetaObject},
                {Name("cmdFillWord", p), &QPushButton::staticMetaObject},
                {Name("txtFillWord", p), &QLineEdit::staticMetaObject},
            };
            for (const auto& [name, kind] : inside) {
                QWidget* w = must<QWidget>(name);
                QVERIFY2(w, qPrintable(name));
                QVERIFY2(w->metaObject()->inherits(kind), qPrintable(name));
                QVERIFY2(w->parentWidget() == frame, qPrintable(name));
                QVERIFY2(frame->rect().contains(w->geometry()),
                         qPrintable(name + " is cut off by its frame"));
            }

            // The box that switches a panel on must not be disabled with the panel's frame.
            auto* enabled = must<QCheckBox>(Name("chkPanelEnabled", p));
            QVERIFY(enabled);
            QCOMPARE(enabled->parentWidget(), central);
            QVERIFY(enabled->geometry().intersects(frame->geometry()));
        }
        QVERIFY(must<QPushButton>(QStringLiteral("cmdRecibir")));
        QVERIFY(must<QPushButton>(QStringLiteral("cmdDetener")));
    }

    void startsWithCaptionsAndStates() {
        QCOMPARE(h->window.windowTitle(), QStringLiteral("Visor para Windows"));
        QCOMPARE(must<QPushButton>(QStringLiteral("cmdRecibir"))->text(), QStringLiteral("Recibir"));
        QVERIFY(must<QPushButton>(QStringLiteral("cmdRecibir"))->isEnabled());
        QCOMPARE(must<QPushButton>(QStringLiteral("cmdDetener"))->text(), QStringLiteral("Detener"));
        QVERIFY(!must<QPushButton>(QStringLiteral("cmdDetener"))->isEnabled());
        QVERIFY(!must<QAction>(QStringLiteral("mnDetener"))->isEnabled());
        QVERIFY(must<QAction>(QStringLiteral("mnRecibir"))->isEnabled());

        for (int p = 0; p < PANEL_COUNT; ++p) {
            QCOMPARE(must<QGroupBox>(Name("frPanel1", p))->title(), QStringLiteral("Panel %1").arg(p + 1));
            QVERIFY(must<QGroupBox>(Name("frPanel1", p))->isEnabled());
            auto* activado = must<QCheckBox>(Name("chkPanelEnabled", p));
            QCOMPARE(activado->text(), QStringLiteral("Activado"));
            QVERIFY(activado->isChecked());

            const QList<QPair<QString, QString>> buttons = {
                {Name("cmdNewDir", p), QStringLiteral("Dirección")},
                {Name("cmdEnvio", p), QStringLiteral("Enviar")},
                {Name("cmdCancelarEnvio", p), QStringLiteral("Cancelar")},
                {Name("cmdFillByte", p), QStringLiteral("Fill")},
                {Name("cmdFillWord", p), QStringLiteral("Fill")}};
            for (const auto& [name, caption] : buttons) QCOMPARE(must<QPushButton>(name)->text(), caption);
            QVERIFY(must<QPushButton>(Name("cmdCancelarEnvio", p))->isHidden());

            const QList<QPair<QString, QString>> options = {{Name("chkAscii", p), QStringLiteral("ASCII")},
                                                            {Name("chkSigno", p), QStringLiteral("(-)")},
                                                            {Name("chkHex", p), QStringLiteral("Hex")},
                                                            {Name("chkHexW", p), QStringLiteral("Hex")}};
            for (const auto& [name, caption] : options) {
                QCOMPARE(must<QCheckBox>(name)->text(), caption);
                QVERIFY(!must<QCheckBox>(name)->isChecked());
            }

            auto* address = must<QLineEdit>(Name("txtDireccion", p));
            QCOMPARE(address->text(), QStringLiteral("0"));
            QVERIFY(!address->isEnabled());
            QVERIFY(must<QLineEdit>(Name("txtEditDato", p))->isHidden());
            QCOMPARE(must<QLineEdit>(Name("txtFillByte", p))->text(), QStringLiteral("0"));
            QCOMPARE(must<QLineEdit>(Name("txtFillWord", p))->text(), QStringLiteral("0"));
            QCOMPARE(must<BevelLabel>(Name("Panel3D1", p + 3))->text(), QStringLiteral("Id"));
            QCOMPARE(must<BevelLabel>(Name("lbId", p))->text(), QStringLiteral("1"));
            QVERIFY(!must<BevelLabel>(Name("lbId", p))->isPressed());

            auto* grid = must<CellGrid>(Name("grDatos", p));
            const QStringList headers = {"Dir", "bit", "byte", "Word", "Equ"};
            for (int c = 0; c < headers.size(); ++c) QCOMPARE(grid->text(0, c), headers[c]);
            QCOMPARE(grid->text(1, 0), QStringLiteral("0"));
            QCOMPARE(grid->text(16, 0), QStringLiteral("15"));
            QVERIFY(grid->isRightAligned(1, 2));
            QVERIFY(!grid->isRightAligned(1, 4));
        }
    }

    void menuTreeInOrder() {
        using Items = QList<QPair<QString, QString>>;  // objectName, caption ("-" for a separator)
        const QList<QPair<QPair<QString, QString>, Items>> expected = {
            {{"mnArchivo", "&Archivo"}, {{"zz1", "-"}, {"mnEnd", "&Salir"}}},
            {{"mncomunicacion", "&Comunicación"},
             {{"mnRecibir", "&Recibir"},
              {"mnDetener", "&Detener"},
              {"mnRecibirUnaSolaVez", "Recibir una sola ve&z "},
              {"zz2", "-"},
              {"mnSeteosComm", "&Seteos"},
              {"mnPuertoA", "Puerto &A"},
              {"mnPuertob", "Puerto &B"},
              {"zz4", "-"},
              {"mnCom1", "COM1"},
              {"mnCom2", "COM2"},
              {"mnCom3", "COM3"},
              {"mnCom4", "COM4"},
              {"mnCom5", "COM5"},
              {"mnCom6", "COM6"},
              {"zz3", "-"},
              {"mnAuto", "Au&tobúsqueda"},
              {"zz7", "-"},
              {"mnTrafico", "Monitor de trá&fico"},
              {"zz8", "-"},
              {"mnGrabarRegistro", "&Grabar registro..."},
              {"zz9", "-"},
              {"mnPublicacion", "Publicación &MQTT..."}}},
            {{"mnEqus", "E&QUs"},
             {{"mnExtraerDeArchivo", "E&xtraer de archivo"},
              {"mnSalvaEqus", "&Salvar EQUs"},
              {"mnCargaqus", "&Carga EQUs"},
              {"mnBorrarEqu", "&Borrar EQUs"}}},
            {{"nmGraficos", "Gráfico"},
             {{"mnVerGrafico", "Ver &gráfico"},
              {"zz5", "-"},
              {"mnVincPnl_0", "Vinculado panel &1"},
              {"mnVincPnl_1", "Vinculado panel &2"},
              {"mnVincPnl_2", "Vinculado panel &3"},
              {"mnVincPnl_3", "&Propio"},
              {"zz6", "-"},
              {"mnDispG", "Display grande 1"},
              {"mnDispG2", "Display grande 2"},
              {"mnDispG3", "Display grande 3"},
              {"zz10", "-"},
              {"mnAbrirRegistro", "Abrir registro..."}}},
            {{"mnPerifericos", "Periféricos"},
             {{"mnMirax", "MIRAX (Alfanumérico)"}, {"mnMemoria", "&Memoria"}}},
        };

        const QList<QAction*> bar = h->window.menuBar()->actions();
        QCOMPARE(bar.size(), expected.size());
        for (int m = 0; m < expected.size(); ++m) {
            const auto& [top, items] = expected[m];
            QCOMPARE(bar[m]->objectName(), top.first);
            QCOMPARE(bar[m]->text(), top.second);
            QVERIFY(bar[m]->isVisible());
            QMenu* menu = bar[m]->menu();
            QVERIFY(menu);
            const QList<QAction*> actions = menu->actions();
            QCOMPARE(actions.size(), items.size());
            for (int i = 0; i < items.size(); ++i) {
                QCOMPARE(actions[i]->objectName(), items[i].first);
                if (items[i].second == QStringLiteral("-"))
                    QVERIFY2(actions[i]->isSeparator(), qPrintable(items[i].first));
                else
                    QCOMPARE(actions[i]->text(), items[i].second);
                QVERIFY(!actions[i]->isChecked());
            }
        }

        // The context menu's holder stays out of the bar and carries only "Marcar".
        for (QAction* a : bar) QVERIFY(a->text() != QStringLiteral("PopUp1"));
        QMenu* popup = h->window.gridContextMenu();
        QCOMPARE(popup->objectName(), QStringLiteral("mnPopup1"));
        QCOMPARE(popup->actions().size(), 1);
        QCOMPARE(popup->actions()[0]->objectName(), QStringLiteral("mnMarcar"));
        QCOMPARE(popup->actions()[0]->text(), QStringLiteral("Marcar"));
    }

    void verGraficoHasCtrlG() {
        auto* action = must<QAction>(QStringLiteral("mnVerGrafico"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    }

    void menuItemsShowTheCoreCheckMarks() {
        must<QAction>(QStringLiteral("mnCom3"))->trigger();
        QCOMPARE(h->app.link.frames.settings.comPort, 3);
        must<QAction>(QStringLiteral("mnVincPnl_1"))->trigger();
        QCOMPARE(h->app.graphs.graph.graphLink, 1);
        must<QAction>(QStringLiteral("mnVincPnl_3"))->trigger();
        QCOMPARE(h->app.graphs.graph.graphLink, 3);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(must<QAction>(QStringLiteral("mnCom%1").arg(n))->isChecked(), n == 3);
        for (int j = 0; j < 4; ++j) QCOMPARE(must<QAction>(Name("mnVincPnl", j))->isChecked(), j == 3);
    }

    void activadoSwitchesThePanel() {
        auto* box = must<QCheckBox>(Name("chkPanelEnabled", 1));
        auto* frame = must<QGroupBox>(Name("frPanel1", 1));
        auto* grid = must<CellGrid>(Name("grDatos", 1));
        const QPoint indicator(4, box->height() / 2);

        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QVERIFY(!box->isChecked());
        QVERIFY(!frame->isEnabled());
        QVERIFY(!grid->isEnabled());
        QVERIFY(!must<QPushButton>(Name("cmdEnvio", 1))->isEnabled());
        QVERIFY(box->isEnabled());
        QCOMPARE(h->app.settings.panelEnabled[1], 0);
        QVERIFY(must<QGroupBox>(Name("frPanel1", 0))->isEnabled());

        // The grid's texts are greyed too: the darkest pixel of the address "0" is grey, not black.
        const auto darkestOfCell = [grid](int row, int col) {
            const QImage image = grid->cellArea()->grab().toImage();
            const QRect cell = grid->cellRect(row, col).adjusted(2, 2, -3, -3);
            int darkest = 255;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            return darkest;
        };
        QVERIFY2(darkestOfCell(1, 0) >= 0x70, "switched off");

        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QVERIFY(box->isChecked());
        QVERIFY(frame->isEnabled());
        QVERIFY(grid->isEnabled());
        QCOMPARE(h->app.settings.panelEnabled[1], 1);
        QVERIFY2(darkestOfCell(1, 0) < 0x40, "switched on");
    }

    // Archivo opens with its separator above "Salir", as it is built.
    void theSeparatorBeforeSalirShows() {
        auto* archivo = must<QMenu>(QStringLiteral("mnArchivo"));
        QVERIFY(archivo);
        archivo->popup(h->window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(archivo));
        const QList<QAction*> items = archivo->actions();
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0]->isSeparator());
        const QRect separator = archivo->actionGeometry(items[0]);
        QVERIFY2(separator.height() > 0 && separator.isValid(), "the separator takes its place");
        QVERIFY(archivo->actionGeometry(items[1]).top() >= separator.bottom());
        archivo->hide();
    }

    void gridShowsAllRowsWithoutScrolling() {
        for (int p = 0; p < PANEL_COUNT; ++p) {
            auto* grid = must<CellGrid>(Name("grDatos", p));
            QCOMPARE(grid->rowCount(), 17);
            QCOMPARE(grid->columnCount(), 5);
            int height = 0, width = 0;
            for (int r = 0; r < grid->rowCount(); ++r) height += grid->rowHeight(r);
            for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
            QVERIFY2(height <= grid->cellArea()->height(),
                     qPrintable(QStringLiteral("rows %1 px, viewport %2 px")
                                    .arg(height)
                                    .arg(grid->cellArea()->height())));
            QVERIFY2(width <= grid->cellArea()->width(),
                     qPrintable(QStringLiteral("columns %1 px, viewport %2 px")
                                    .arg(width)
                                    .arg(grid->cellArea()->width())));
            QCOMPARE(grid->columnWidth(4), TwipsToPixels(1445));
            // The last row is reachable where it is drawn.
            QCOMPARE(grid->rowAt(height - 1), 16);
        }
    }

    void everyCaptionFits() {
        // The buttons, check boxes and labels, and the grids' columns.
        QStringList cut = test::CutCaptions(h->window.centralWidget());
        for (int p = 0; p < PANEL_COUNT; ++p) {
            auto* grid = must<CellGrid>(Name("grDatos", p));
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString text = grid->text(0, c);
                if (grid->fontMetrics().horizontalAdvance(text) + 2 > grid->columnWidth(c))
                    cut << QStringLiteral("%1 \"%2\": in %3 px")
                               .arg(grid->objectName(), text)
                               .arg(grid->columnWidth(c));
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void enviarEntersEditModeAndCancelarLeavesIt() {
        auto* enviar = must<QPushButton>(Name("cmdEnvio", 0));
        auto* cancelar = must<QPushButton>(Name("cmdCancelarEnvio", 0));
        QTest::mouseClick(enviar, Qt::LeftButton);
        QCOMPARE(enviar->text(), QStringLiteral("OK"));
        QVERIFY(cancelar->isVisible());
        QVERIFY(!must<QPushButton>(Name("cmdNewDir", 0))->isEnabled());
        QVERIFY(!must<QCheckBox>(Name("chkPanelEnabled", 0))->isEnabled());
        QCOMPARE(h->app.settings.panelMode[0], MODE_EDITING);
        // The other panels are not touched.
        QCOMPARE(must<QPushButton>(Name("cmdEnvio", 1))->text(), QStringLiteral("Enviar"));

        QTest::mouseClick(cancelar, Qt::LeftButton);
        QCOMPARE(enviar->text(), QStringLiteral("Enviar"));
        QVERIFY(cancelar->isHidden());
        QCOMPARE(h->app.settings.panelMode[0], MODE_IDLE);
    }

    // The grid skips the cells it already holds: whatever sequence of values and formats the
    // panels go through, each grid shows exactly the core's cells, the unchanged panels included,
    // also a value that comes back to the one the window first showed.
    void gridsFollowEveryRefresh() {
        h->app.panelData[0][0] = 65;
        h->app.mainForm.view.RefreshSource(0);
        MainWindow window{h->app.mainForm, h->views};
        struct Step {
            int panel;
            std::int16_t byte0;
            bool hex;
        };
        const Step steps[] = {{0, 66, false},  {0, 65, false}, {1, 200, true}, {0, 65, true},
                              {1, 200, false}, {2, 7, false},  {0, 65, false}};
        for (const Step& step : steps) {
            h->app.panelData[step.panel][0] = step.byte0;
            h->app.mainForm.view.SetDisplayOption(step.panel, OPTION_BYTE_HEX, step.hex);
            h->app.mainForm.view.RefreshSource(step.panel);
            h->views.refreshAll();
            for (int p = 0; p < PANEL_COUNT; ++p) {
                auto* grid = window.findChild<CellGrid*>(Name("grDatos", p));
                QVERIFY(grid);
                const PanelGrid& cells = h->app.mainForm.controls.panels[p].grDatos;
                for (int r = 0; r < PanelGrid::rows; ++r)
                    for (int c = 0; c < PanelGrid::cols; ++c)
                        QCOMPARE(grid->text(r, c), QString::fromStdString(cells.at(r, c)));
            }
        }
        QCOMPARE(window.findChild<CellGrid*>(Name("grDatos", 0))->text(1, 2), QStringLiteral("65"));
    }

    // The window writes only the controls that changed since it last showed them: whichever
    // control the core changes, every widget shows the record after the refresh; a widget the
    // user (or anything but the core) changed is set back by the next widget event; a hidden
    // window catches up as it comes up.
    void everyWidgetShowsTheRecordAfterEachRefresh() {
        MainWindowControls& core = h->app.mainForm.controls;
        const auto showsTheRecord = [&](const char* step) {
            const QString at = QString::fromLatin1(step);
            QCOMPARE(h->window.windowTitle(), Q(core.caption));
            QCOMPARE(must<QPushButton>(QStringLiteral("cmdRecibir"))->text(), Q(core.cmdRecibir.caption));
            QCOMPARE(must<QAction>(QStringLiteral("mnDetener"))->isEnabled(), core.menus.mnDetener.enabled);
            for (int p = 0; p < PANEL_COUNT; ++p) {
                const PanelControls& s = core.panels[p];
                QVERIFY2(must<QGroupBox>(Name("frPanel1", p))->title() == Q(core.frPanel1[p].caption),
                         qPrintable(at));
                QCOMPARE(must<QGroupBox>(Name("frPanel1", p))->isEnabled(), core.frPanel1[p].enabled);
                QCOMPARE(must<QCheckBox>(Name("chkPanelEnabled", p))->isChecked(),
                         core.chkPanelEnabled[p].checked);
                auto* frame = must<QGroupBox>(Name("frPanel1", p));
                auto* envio = must<QPushButton>(Name("cmdEnvio", p));
                QVERIFY2(envio->text() == Q(s.cmdEnvio.caption), qPrintable(at));
                QCOMPARE(envio->isEnabledTo(frame), s.cmdEnvio.enabled);  // its own, whatever the frame's
                QCOMPARE(must<QPushButton>(Name("cmdFillByte", p))->text(), Q(s.cmdFillByte.caption));
                QCOMPARE(must<QCheckBox>(Name("chkAscii", p))->isChecked(), s.chkAscii.checked);
                QCOMPARE(must<QCheckBox>(Name("chkHex", p))->isChecked(), s.chkHex.checked);
                QCOMPARE(must<QLineEdit>(Name("txtDireccion", p))->text(), Q(s.txtDireccion.text));
                QCOMPARE(must<BevelLabel>(Name("lbId", p))->text(), Q(s.lbId.caption));
                QCOMPARE(must<BevelLabel>(Name("lbId", p))->isPressed(), s.lbId.pressed);
                auto* grid = must<CellGrid>(Name("grDatos", p));
                for (int r = 0; r < PanelGrid::rows; ++r)
                    for (int c = 0; c < PanelGrid::cols; ++c) {
                        QVERIFY2(grid->text(r, c) == Q(s.grDatos.at(r, c)), qPrintable(at));
                        QCOMPARE(grid->isRightAligned(r, c), s.grDatos.colAlign[c] == ALIGN_RIGHT);
                    }
                QCOMPARE(grid->currentRow(), s.grDatos.row);
                QCOMPARE(grid->currentColumn(), s.grDatos.col);
            }
        };
        showsTheRecord("at start");

        struct Step {
            const char* name;
            std::function<void()> change;
        };
        const Step steps[] = {
            {"a frame's caption", [&] { core.frPanel1[2].caption = "Panel X"; }},
            {"a frame switched off", [&] { core.frPanel1[2].enabled = false; }},
            {"a button's caption and state",
             [&] {
                 core.panels[1].cmdEnvio.caption = "Grabar";
                 core.panels[1].cmdEnvio.enabled = false;
             }},
            {"the identifier pressed",
             [&] {
                 core.panels[0].lbId = {"7", true};
             }},
            {"an option ticked", [&] { core.panels[2].chkHex.checked = true; }},
            {"a column aligned right", [&] { core.panels[1].grDatos.colAlign[4] = ALIGN_RIGHT; }},
            {"the current cell", [&] { core.panels[0].grDatos.row = 3, core.panels[0].grDatos.col = 2; }},
            {"a cell and back in one go",
             [&] {
                 core.panels[2].grDatos.at(5, 2) = "x";
                 core.panels[2].grDatos.at(5, 2) = "99";
             }},
            {"a menu item", [&] { core.menus.mnDetener.enabled = !core.menus.mnDetener.enabled; }},
            {"the title and a top button",
             [&] {
                 core.caption = "Visor";
                 core.cmdRecibir.caption = "Otra";
             }},
        };
        for (const Step& step : steps) {
            step.change();
            h->views.refreshAll();
            showsTheRecord(step.name);
            if (QTest::currentTestFailed()) return;
        }

        // Widgets changed behind the core's back, then a widget event: the core takes the click
        // on "Activado", and every other widget shows the record again.
        must<QCheckBox>(Name("chkAscii", 1))->setChecked(!core.panels[1].chkAscii.checked);
        must<QPushButton>(Name("cmdFillByte", 2))->setText(QStringLiteral("?"));
        must<CellGrid>(Name("grDatos", 0))->setCurrentCell(9, 1);
        must<QAction>(QStringLiteral("mnDetener"))->setEnabled(!core.menus.mnDetener.enabled);
        auto* activado = must<QCheckBox>(Name("chkPanelEnabled", 0));
        QTest::mouseClick(activado, Qt::LeftButton, {}, QPoint(4, activado->height() / 2));
        QVERIFY(!core.chkPanelEnabled[0].checked);
        showsTheRecord("after a widget event");
        if (QTest::currentTestFailed()) return;

        // Hidden, the window is left as it is; it shows the record again as it comes up.
        core.window.visible = false;
        h->views.refreshAll();
        QVERIFY(!h->window.isVisible());
        core.panels[1].cmdEnvio.caption = "Enviar";
        core.panels[1].grDatos.at(2, 1) = "11110000";
        h->views.refreshAll();
        QCOMPARE(must<QPushButton>(Name("cmdEnvio", 1))->text(), QStringLiteral("Grabar"));
        core.window.visible = true;
        h->views.refreshAll();
        QVERIFY(h->window.isVisible());
        showsTheRecord("shown again");
    }

    void spinButtonsMoveTheAddress() {
        auto* spin = must<UpDownButton>(Name("Spin_x3", 2));
        QTest::mouseClick(spin->upButton(), Qt::LeftButton);
        QCOMPARE(must<QLineEdit>(Name("txtDireccion", 2))->text(), QStringLiteral("48"));
        QCOMPARE(h->app.settings.panelBase[2], 48);
        QCOMPARE(must<CellGrid>(Name("grDatos", 2))->text(1, 0), QStringLiteral("48"));
        QTest::mouseClick(must<UpDownButton>(Name("Spin", 2))->downButton(), Qt::LeftButton);
        QCOMPARE(h->app.settings.panelBase[2], 32);
        QCOMPARE(h->app.settings.panelBase[0], 0);
    }

    void rightClickMarksTheRowUnderThePointer() {
        auto* grid = must<CellGrid>(Name("grDatos", 2));
        const QRect cell = grid->cellRect(5, 1);
        QTest::mousePress(grid->cellArea(), Qt::RightButton, {}, cell.center());
        QMenu* popup = h->window.gridContextMenu();
        QVERIFY(popup->isVisible());
        QCOMPARE(h->app.mainForm.addressing.popupRow, 5);
        QCOMPARE(h->app.mainForm.addressing.popupPanel, 2);
        popup->actions()[0]->trigger();
        popup->hide();
        QCOMPARE(h->app.mainForm.rowMarked[5][2], 1);
    }

    void doubleClickStartsEditingAtTheCell() {
        auto* grid = must<CellGrid>(Name("grDatos", 1));
        const QPointF at = grid->cellRect(2, 3).center();
        // The sequence a real double click produces: press, release, press, double click, release.
        for (QEvent::Type type :
             {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, grid->cellArea()->mapToGlobal(at), Qt::LeftButton, held, {});
            QApplication::sendEvent(grid->cellArea(), &event);
        }
        QCOMPARE(h->app.settings.panelMode[1], MODE_EDITING);
        QCOMPARE(must<QPushButton>(Name("cmdEnvio", 1))->text(), QStringLiteral("OK"));
        QVERIFY(must<QLineEdit>(Name("txtEditDato", 1))->isVisible());
        QCOMPARE(h->app.mainForm.editing.editRow[1], 2);
        QCOMPARE(h->app.mainForm.editing.editCol[1], 3);
    }

    void editorKeysReachTheCore() {
        auto* grid = must<CellGrid>(Name("grDatos", 0));
        auto* editor = must<QLineEdit>(Name("txtEditDato", 0));
        QTest::mouseClick(must<QPushButton>(Name("cmdEnvio", 0)), Qt::LeftButton);
        QTest::mouseClick(grid->cellArea(), Qt::LeftButton, {}, grid->cellRect(3, 2).center());
        QVERIFY(editor->isVisible());
        QCOMPARE(h->app.mainForm.editing.editRow[0], 3);
        QCOMPARE(h->app.mainForm.editing.editCol[0], 2);
        // The editor stands over its cell.
        QVERIFY(editor->geometry().intersects(grid->geometry()));

        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(h->app.mainForm.editing.editRow[0], 4);
        QTest::keyClicks(editor, QStringLiteral("7"));
        QCOMPARE(h->app.panelData[0][3], 7);
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(editor->isHidden());
        QCOMPARE(h->app.settings.panelMode[0], MODE_IDLE);
    }

    // The grid's current cell, moved by the keyboard, is the core's: the row and column an edit
    // opens at, and every window sees it.
    void keyboardMovesOfTheGridReachTheCore() {
        auto* grid = must<CellGrid>(Name("grDatos", 2));
        QTest::mouseClick(grid->cellArea(), Qt::LeftButton, {}, grid->cellRect(3, 1).center());
        const PanelGrid& core = h->app.mainForm.controls.panels[2].grDatos;
        QCOMPARE(core.row, 3);
        QCOMPARE(core.col, 1);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(core.row, 4);
        QCOMPARE(core.col, 2);
        QCOMPARE(grid->currentRow(), 4);
        QCOMPARE(grid->currentColumn(), 2);
    }

    // The core's commands reach the widgets: the opened editor takes the focus with its whole
    // text selected, again after each move, and the context menu pops up where the button went
    // down.
    void theEditorTakesTheFocusAndTheMenuPopsUpAtThePointer() {
        QVERIFY(QTest::qWaitForWindowActive(&h->window));
        auto* grid = must<CellGrid>(Name("grDatos", 1));
        auto* editor = must<QLineEdit>(Name("txtEditDato", 1));
        QTest::mouseClick(must<QPushButton>(Name("cmdEnvio", 1)), Qt::LeftButton);
        QTest::mouseClick(grid->cellArea(), Qt::LeftButton, {}, grid->cellRect(3, 2).center());
        QVERIFY(editor->isVisible());
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->selectedText(), editor->text());
        QTest::keyClicks(editor, QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Up);
        QVERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QCOMPARE(editor->selectedText(), QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Escape);

        // The first panel's grid, where the menu has room on the screen to stand at the pointer.
        auto* first = must<CellGrid>(Name("grDatos", 0));
        const QPoint at = first->cellRect(6, 1).center();
        QTest::mousePress(first->cellArea(), Qt::RightButton, {}, at);
        QMenu* popup = h->window.gridContextMenu();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->pos(), first->cellArea()->mapToGlobal(at));
        popup->hide();
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
