// The program's windows as the program builds them: the secondary windows are windows of their
// own, so the desktop keeps none above the main window, and they minimise and come back with it;
// only the modal settings dialog and the message notice are owned by the main window. Each stands
// where the core places it on the screen and looks as it does on its own; the windows without a
// caption give the desktop a blank title rather than the program's name.
#include "ui/program_windows.h"

#include <QTest>
#include <QWindow>

#include "app_over_fakes.h"
#include "ui/geometry.h"
#include "ui/program_fonts.h"

using namespace visor;

namespace {

struct Harness : test::AppOverFakes {
    ProgramWindows windows{app, sinks, views};
    Harness() {
        app.Start();
        views.refreshAll();
    }
};

// One secondary window with its state in the core.
struct Secondary {
    QWidget* window;
    WindowState* state;
    bool owned;  // by the main window, above it
};

std::vector<Secondary> Secondaries(Harness& h) {
    VisorApp& a = h.app;
    ProgramSinks& s = h.sinks;
    ProgramWindows& w = h.windows;
    return {{&w.comPlc, &a.link.port.controls.window, true},
            {&w.errorLog, &a.link.errorLog.controls.window, false},
            {&w.message, &a.graphs.message.controls.window, true},
            {&w.frmNG, &a.graphs.displays[0].controls.window, false},
            {&w.frmNG2, &a.graphs.displays[1].controls.window, false},
            {&w.frmNG3, &a.graphs.displays[2].controls.window, false},
            {&w.autoSearch, &a.link.search.controls.window, false},
            {&w.traffic, &a.link.traffic.controls.window, false},
            {&w.memory, &a.files.memory.controls.window, false},
            {&w.peripheral, &a.files.peripheralForm.controls.window, false},
            {&w.graph, &a.graphs.trend.controls.window, false},
            {&w.graphSettings, &a.graphs.graphSettings.controls.window, false},
            {&w.record, &s.record.form.controls.window, false},
            {&w.publish, &s.publish.form.controls.window, false},
            {&w.history, &s.history.controls.window, false}};
}

}  // namespace

class ProgramWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterProgramFonts(); }

    void theSecondaryWindowsAreTheirOwnWhereTheCorePlacesThem() {
        Harness h;
        QWidget& main = h.windows.main;
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const Secondary& s : Secondaries(h)) {
            const QString name = s.window->objectName();
            QVERIFY2(s.window->isWindow(), qPrintable(name));
            if (s.owned) {
                QVERIFY2(s.window->parentWidget() == &main, qPrintable(name));
                QVERIFY2(s.window->windowType() == Qt::Dialog, qPrintable(name));
            } else {
                QVERIFY2(s.window->parentWidget() == nullptr, qPrintable(name));
                // A dialog without an owner would count as owned by every window of the program.
                QVERIFY2(s.window->windowType() == Qt::Window, qPrintable(name));
            }

            s.state->visible = true;
            s.state->modal = false;
            h.views.refreshAll();
            QVERIFY2(s.window->isVisible(), qPrintable(name));
            QVERIFY2((s.window->windowHandle()->transientParent() == main.windowHandle()) == s.owned,
                     qPrintable(name));
            // The core's place is a place on the screen, whoever owns the window.
            QCOMPARE(s.window->pos(),
                     QPoint(TwipsToPixels(s.state->rect.left), TwipsToPixels(s.state->rect.top)));
            s.state->visible = false;
            h.views.refreshAll();
        }
    }

    // Minimising the main window minimises the open windows of their own; restoring it restores
    // them, but not one the user had minimised by itself, and not one the program closed meanwhile.
    void theSecondaryWindowsMinimiseAndComeBackWithTheMainWindow() {
        Harness h;
        QWidget& main = h.windows.main;
        h.app.mainForm.VerGrafico();
        h.app.mainForm.MonitorDeTrafico();
        h.app.mainForm.Memoria();
        h.views.refreshAll();
        QWidget& graph = h.windows.graph;
        QWidget& traffic = h.windows.traffic;
        QWidget& memory = h.windows.memory;
        QVERIFY(graph.isVisible() && traffic.isVisible() && memory.isVisible());
        traffic.setWindowState(Qt::WindowMinimized);  // by the user, before

        main.setWindowState(Qt::WindowMinimized);
        QVERIFY(graph.isMinimized());
        QVERIFY(memory.isMinimized());
        QVERIFY(h.windows.frmNG.isHidden());                 // a closed one is not shown by it
        h.app.files.memory.controls.window.visible = false;  // closed while minimised
        h.views.refreshAll();

        main.setWindowState(Qt::WindowNoState);
        QVERIFY(!graph.isMinimized());
        QVERIFY(graph.isVisible());
        QVERIFY(traffic.isMinimized());
        QVERIFY(memory.isHidden());
        QVERIFY(h.windows.frmNG.isHidden());

        // The menu item brings a window the user minimised back to the front.
        h.app.mainForm.MonitorDeTrafico();
        h.views.refreshAll();
        QVERIFY(!traffic.isMinimized());
    }

    // Owned windows keep their own look: the main window's grey and face are not passed on.
    void anOwnedWindowKeepsItsOwnColoursAndFace() {
        Harness h;
        h.app.link.traffic.controls.window.visible = true;
        h.views.refreshAll();
        const QImage traffic = h.windows.traffic.grab().toImage();
        QVERIFY(traffic.pixelColor(traffic.width() / 2, traffic.height() - 2) != BackgroundGrey());
        QCOMPARE(h.windows.comPlc.font().pixelSize(), 10);
        // The recording's window wears the classic grey of the program's other windows.
        QCOMPARE(h.windows.record.palette().color(QPalette::Window), BackgroundGrey());
        QCOMPARE(h.windows.record.palette().color(QPalette::Button), BackgroundGrey());
        QCOMPARE(h.windows.graph.palette().color(QPalette::Button),
                 QApplication::palette().color(QPalette::Button));
    }

    // A window without a caption keeps its own title empty, and gives the desktop a blank one: an
    // empty title would make the desktop show the program's name. A captioned window gives its
    // caption.
    void windowsWithoutACaptionGiveTheDesktopABlankTitle() {
        Harness h;
        h.app.mainForm.DisplayGrande(1);
        h.views.refreshAll();
        QWidget& display = h.windows.frmNG2;
        QVERIFY(display.isVisible());
        QCOMPARE(display.windowTitle(), QString());
        QCOMPARE(display.windowHandle()->title(), QStringLiteral(" "));
        QCOMPARE(h.windows.main.windowHandle()->title(), QStringLiteral("Visor para Windows"));
    }
};

QTEST_MAIN(ProgramWindowsTest)
#include "program_windows_test.moc"
