// The memory window and the peripheral status window over their core models: the widgets show
// what the core holds, and the user's clicks and typing reach the core.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "fake_desktop.h"
#include "files/memory_images.h"
#include "files/peripheral_form.h"
#include "platform/qt/view_refresh.h"
#include "ui/memory_window.h"
#include "ui/peripheral_window.h"
#include "ui/program_fonts.h"

using namespace visor;

class MemoryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void memoryWindowForwardsTheUsersActions();
    void memoryWindowShowsTheProgress();
    void peripheralWindowShowsTheStatusAndCloses();
};

void MemoryWindowsTest::memoryWindowForwardsTheUsersActions() {
    ViewRefresh views;
    test::FakeDesktop desktop;
    AppSettings settings;
    MemoryImages memory(settings, desktop);
    MemoryWindow window(memory, views);
    QVERIFY(!window.isVisible());
    memory.Show();
    views.refreshAll();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Memoria"));
    QCOMPARE(window.windowModality(), Qt::NonModal);

    auto* low = window.findChild<QPushButton*>(QStringLiteral("opMemL"));
    auto* high = window.findChild<QPushButton*>(QStringLiteral("opMemH"));
    auto* panel3 = window.findChild<QPushButton*>(QStringLiteral("opPanel_2"));
    QVERIFY(low && high && panel3);
    QVERIFY(high->isChecked() && !low->isChecked());
    QTest::mouseClick(low, Qt::LeftButton);
    QCOMPARE(memory.requests.memLowSelected, 1);
    QVERIFY(low->isChecked() && !high->isChecked());
    QTest::mouseClick(low, Qt::LeftButton);  // the pressed one stays pressed
    QVERIFY(low->isChecked());
    QTest::mouseClick(panel3, Qt::LeftButton);
    QCOMPARE(memory.requests.memPanel, 2);

    // Typing in one box rewrites the others, not the one typed in.
    auto* hex = window.findChild<QLineEdit*>(QStringLiteral("txtMemVal_1"));
    auto* dec = window.findChild<QLineEdit*>(QStringLiteral("txtMemVal_0"));
    auto* character = window.findChild<QLineEdit*>(QStringLiteral("txtMemVal_2"));
    QVERIFY(hex && dec && character);
    hex->selectAll();
    QTest::keyClicks(hex, QStringLiteral("4a"));
    QCOMPARE(hex->text(), QStringLiteral("4a"));
    QCOMPARE(dec->text(), QStringLiteral("74"));
    QCOMPARE(character->text(), QStringLiteral("J"));

    auto* borrar = window.findChild<QPushButton*>(QStringLiteral("cmdBorrar"));
    auto* frame = window.findChild<QWidget*>(QStringLiteral("frMem"));
    QVERIFY(borrar && frame);
    QTest::mouseClick(borrar, Qt::LeftButton);
    QVERIFY(memory.requests.memFillRequested);
    QCOMPARE(memory.requests.memFillValue, 74);
    QVERIFY(!frame->isEnabled());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
    QVERIFY(!memory.requests.memFillRequested);
    QVERIFY(frame->isEnabled());

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSalir")), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    memory.Show();
    views.refreshAll();
    QVERIFY(!window.close());  // the window's own close command goes to the core
    QVERIFY(!window.isVisible());
    QVERIFY(!memory.controls.window.visible);
}

void MemoryWindowsTest::memoryWindowShowsTheProgress() {
    ViewRefresh views;
    test::FakeDesktop desktop;
    AppSettings settings;
    MemoryImages memory(settings, desktop);
    MemoryWindow window(memory, views);
    memory.Show();
    memory.controls.Gauge1 = Gauge{0, 352, 353};
    memory.controls.lbProgreso.caption = "100%";
    memory.controls.lbProgresoVisible = true;
    memory.controls.lbProc.caption = "Baja";
    memory.controls.lbErrores.caption = "3";
    views.refreshAll();
    auto* gauge = window.findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    QVERIFY(gauge);
    QCOMPARE(gauge->maximum(), 352);
    QCOMPARE(gauge->value(), 352);  // past the maximum: full
    auto* progress = window.findChild<QLabel*>(QStringLiteral("lbProgreso"));
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->text(), QStringLiteral("100%"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbProc"))->text(), QStringLiteral("Baja"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbErrores"))->text(), QStringLiteral("3"));
    memory.controls.lbProgresoVisible = false;
    views.refreshAll();
    QVERIFY(!progress->isVisible());
}

void MemoryWindowsTest::peripheralWindowShowsTheStatusAndCloses() {
    ViewRefresh views;
    test::FakeDesktop desktop;
    AppSettings settings;
    PanelData data{};
    PeripheralStatusTask task(settings);
    PeripheralForm peripheral(task, data, desktop);
    PeripheralWindow window(peripheral, views);
    peripheral.Show();
    views.refreshAll();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Estado MIRAX en PLC"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label1_2"))->text(),
             QStringLiteral("Final de momoria alta"));
    data[SOURCE_PERIPHERAL_STATUS][14] = 0x50;
    data[SOURCE_PERIPHERAL_STATUS][15] = 0x50;
    peripheral.sourceRefreshed(SOURCE_PERIPHERAL_STATUS);
    views.refreshAll();
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lmMaxMemH"))->text(),
             QStringLiteral("4015 bytes (0xFAF)"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbImpMsg"))->text(), QStringLiteral("NO"));
    QVERIFY(task.chkGetMirax);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCerrar")), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QVERIFY(!task.chkGetMirax);
}

QTEST_MAIN(MemoryWindowsTest)
#include "memory_windows_test.moc"
