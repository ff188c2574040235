// The program's windows as the program builds them: the main window owns every other one, so a
// desktop keeps them above it and minimises them with it, while each still stands where the core
// places it on the screen and looks as it does on its own; the windows without a caption give
// the desktop a blank title rather than the program's name.
#include "ui/program_windows.h"

#include <QTest>
#include <QWindow>

#include "app_over_fakes.h"
#include "ui/geometry.h"
#include "ui/program_fonts.h"

using namespace visor;

namespace {

struct Harness : test::AppOverFakes {
    ProgramWindows windows{app, views};
    Harness() {
        app.Start();
        views.refreshAll();
    }
};

// One secondary window with its state in the core.
struct Secondary {
    QWidget* window;
    WindowState* state;
};

std::vector<Secondary> Secondaries(Harness& h) {
    VisorApp& a = h.app;
    ProgramWindows& w = h.windows;
    return {{&w.comPlc, &a.link.port.controls.window},
            {&w.errorLog, &a.link.errorLog.controls.window},
            {&w.message, &a.graphs.message.controls.window},
            {&w.frmNG, &a.graphs.displays[0].controls.window},
            {&w.frmNG2, &a.graphs.displays[1].controls.window},
            {&w.frmNG3, &a.graphs.displays[2].controls.window},
            {&w.autoSearch, &a.link.search.controls.window},
            {&w.traffic, &a.link.traffic.controls.window},
            {&w.memory, &a.files.memory.controls.window},
            {&w.peripheral, &a.files.peripheralForm.controls.window},
            {&w.graph, &a.graphs.trend.controls.window},
            {&w.graphSettings, &a.graphs.graphSettings.controls.window},
            {&w.record, &a.record.form.controls.window}};
}

}  // namespace

class ProgramWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterProgramFonts(); }

    void theMainWindowOwnsEverySecondaryWindowWhereTheCorePlacesIt() {
        Harness h;
        QWidget& main = h.windows.main;
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const Secondary& s : Secondaries(h)) {
            const QString name = s.window->objectName();
            QVERIFY2(s.window->isWindow(), qPrintable(name));
            QVERIFY2(s.window->parentWidget() == &main, qPrintable(name));
            // Only a dialog (or a tool window) tells an X11 desktop which window owns it.
            QVERIFY2(s.window->windowType() == Qt::Dialog, qPrintable(name));

            s.state->visible = true;
            s.state->modal = false;
            h.views.refreshAll();
            QVERIFY2(s.window->isVisible(), qPrintable(name));
            QVERIFY2(s.window->windowHandle()->transientParent() == main.windowHandle(), qPrintable(name));
            // The core's place is a place on the screen, whoever owns the window.
            QCOMPARE(s.window->pos(),
                     QPoint(TwipsToPixels(s.state->rect.left), TwipsToPixels(s.state->rect.top)));
            s.state->visible = false;
            h.views.refreshAll();
        }
    }

    // Owned windows keep their own look: the main window's grey and face are not passed on.
    void anOwnedWindowKeepsItsOwnColoursAndFace() {
        Harness h;
        h.app.link.traffic.controls.window.visible = true;
        h.views.refreshAll();
        const QImage traffic = h.windows.traffic.grab().toImage();
        QVERIFY(traffic.pixelColor(traffic.width() / 2, traffic.height() - 2) != BackgroundGrey());
        QCOMPARE(h.windows.comPlc.font().pixelSize(), 10);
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
