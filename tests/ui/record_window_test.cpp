// The recording's window and its sign over the whole program on fakes: typing the folder and
// pressing "Iniciar" starts it, the sign at the end of the menu bar follows it without moving
// any control of the main window, and "Detener" ends it.
#include "ui/record_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app_over_fakes.h"
#include "ui/main_window.h"
#include "ui/program_fonts.h"

using namespace visor;

class RecordWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void startsFromTheWindowAndShowsItsSign();
};

void RecordWindowTest::startsFromTheWindowAndShowsItsSign() {
    test::AppOverFakes h;
    h.app.Start();
    MainWindow window(h.app.mainForm, h.views);
    RecordWindow record(h.sinks.record.form, h.views);
    auto* sign = new RecordSignLabel(h.sinks.record.form, h.views, &window);
    window.menuBar()->setCornerWidget(sign);
    h.views.refreshAll();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect centralBefore = window.centralWidget()->geometry();
    QVERIFY(!sign->isVisible());

    auto* item = window.findChild<QAction*>(QStringLiteral("mnGrabarRegistro"));
    QVERIFY(item);
    item->trigger();
    QVERIFY(record.isVisible());
    QCOMPARE(record.windowTitle(), QStringLiteral("Grabar registro"));
    auto* folder = record.findChild<QLineEdit*>(QStringLiteral("txtCarpeta"));
    auto* start = record.findChild<QPushButton*>(QStringLiteral("cmdIniciar"));
    auto* stop = record.findChild<QPushButton*>(QStringLiteral("cmdDetener"));
    auto* status = record.findChild<QLabel*>(QStringLiteral("lbEstado"));
    QVERIFY(folder && start && stop && status);
    QVERIFY(!stop->isEnabled());

    QTemporaryDir target;
    QTest::keyClicks(folder, target.path());
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(h.sinks.record.recording.status().running);
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    QVERIFY(!folder->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("Grabando: esperando la primera lectura, 0 filas."));
    QVERIFY(sign->isVisible());
    QCOMPARE(sign->text(), QStringLiteral("● Grabando · 0 filas"));
    // The sign lies in the menu bar, right of the last menu, and the window's controls stay put.
    QCOMPARE(window.centralWidget()->geometry(), centralBefore);
    const QList<QAction*> menus = window.menuBar()->actions();
    QVERIFY(sign->geometry().left() >= window.menuBar()->actionGeometry(menus.back()).right());
    // Every menu still shows in the bar itself, none behind the bar's extension arrow, also with
    // the desktop's larger faces that the menu bar keeps.
    QFont large = window.menuBar()->font();
    large.setPixelSize(15);
    window.menuBar()->setFont(large);
    QApplication::processEvents();
    for (QAction* menu : menus) QVERIFY(!window.menuBar()->actionGeometry(menu).isEmpty());
    auto* more = window.menuBar()->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(!more || !more->isVisible());
    QVERIFY(sign->geometry().left() >= window.menuBar()->actionGeometry(menus.back()).right());
    // A long run's sign, past ten million rows with the longest file name, fits whole.
    h.sinks.record.form.sign.text = "visor-20261224-153000Z-COM6-panel3_9.csv · 12.345.678 filas";
    h.views.refreshAll();
    QApplication::processEvents();
    QVERIFY(sign->fontMetrics().horizontalAdvance(sign->text()) <= sign->contentsRect().width());
    QVERIFY(!more || !more->isVisible());
    for (QAction* menu : menus) QVERIFY(!window.menuBar()->actionGeometry(menu).isEmpty());

    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!h.sinks.record.recording.status().running);
    QVERIFY(!sign->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Detenida."));

    // "Ver registro..." hands the file written last to whoever shows recordings (none was
    // written here: no read came).
    std::vector<std::string> shown;
    h.sinks.record.form.onShowHistory = [&shown](const std::string& path) { shown.push_back(path); };
    auto* view = record.findChild<QPushButton*>(QStringLiteral("cmdVerRegistro"));
    QVERIFY(view && view->isEnabled());
    QCOMPARE(view->text(), QStringLiteral("&Ver registro..."));
    QTest::mouseClick(view, Qt::LeftButton);
    QCOMPARE(shown, std::vector<std::string>{""});
}

QTEST_MAIN(RecordWindowTest)
#include "record_window_test.moc"
