// The error log window and the message window over their core models: what the core holds is
// what the widgets show, and the user's actions reach the core.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "link/comm_error_log.h"
#include "platform/qt/view_refresh.h"
#include "shared/message_form.h"
#include "ui/comm_error_log_window.h"
#include "ui/message_window.h"
#include "ui/program_fonts.h"

using namespace visor;

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void errorLogShowsTheNewestLinesWithoutBlocking();
    void errorLogClosesByButtonAndByWindowCommand();
    void aLongLineOfTheErrorLogFitsItsList();
    void messageWindowShowsModallyAndClosesOnAClick();
};

void SecondaryWindowsTest::errorLogShowsTheNewestLinesWithoutBlocking() {
    ViewRefresh views;
    CommErrorLog log;
    CommErrorLogWindow window(log, views);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    QVERIFY(list);
    QVERIFY(!window.isVisible());

    for (int i = 1; i <= 300; ++i) log.LogCommError("línea " + std::to_string(i));
    views.refreshAll();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Error COMM"));
    QCOMPARE(window.windowModality(), Qt::NonModal);
    QCOMPARE(window.pos(), QPoint(73, 93));  // 1095, 1395 twips
    QCOMPARE(list->geometry(), QRect(0, 0, 369, 379));
    QCOMPARE(list->count(), 256);
    QCOMPARE(list->item(0)->text(), QStringLiteral("línea 45"));
    QCOMPARE(list->currentRow(), 255);
    QVERIFY(list->item(255)->isSelected());
    QCOMPARE(list->item(255)->text(), QStringLiteral("línea 300"));
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(255))));
}

// A line wider than the list wraps within it: the whole line is read without scrolling sideways,
// and the newest line still shows.
void SecondaryWindowsTest::aLongLineOfTheErrorLogFitsItsList() {
    ViewRefresh views;
    CommErrorLog log;
    CommErrorLogWindow window(log, views);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    QVERIFY(list);
    for (int i = 1; i <= 40; ++i)
        log.LogCommError(
            "MQTT: no se puede conectar con el broker 192.168.100.200:8883 (Conexión rechazada); "
            "se reintentará (" +
            std::to_string(i) + ")");
    log.LogCommError("corta");
    views.refreshAll();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect room = list->viewport()->rect();
    const QRect longLine = list->visualItemRect(list->item(0));
    QVERIFY(longLine.width() <= room.width());
    QVERIFY2(longLine.height() >= 2 * list->visualItemRect(list->item(40)).height(), "the long line wraps");
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(room.contains(list->visualItemRect(list->item(40))));
}

void SecondaryWindowsTest::errorLogClosesByButtonAndByWindowCommand() {
    ViewRefresh views;
    CommErrorLog log;
    CommErrorLogWindow window(log, views);
    auto* close = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Cerrar"));
    QCOMPARE(close->geometry(), QRect(296, 384, 73, 25));

    log.LogCommError("primera");
    views.refreshAll();
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QVERIFY(log.controls.List1.empty());

    log.LogCommError("segunda");
    views.refreshAll();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("segunda"));
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(!log.controls.window.exists);
}

void SecondaryWindowsTest::messageWindowShowsModallyAndClosesOnAClick() {
    ViewRefresh views;
    test::FakeEventLoop loop;
    test::FakeDesktop desktop;
    MessageForm message(loop, desktop);
    MessageWindow view(message, views);
    QVERIFY(!view.isVisible());
    QVERIFY(!(view.windowFlags() & Qt::WindowTitleHint));
    QVERIFY(!(view.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(view.windowFlags() & Qt::WindowSystemMenuHint));

    // What ShowModal does before it waits: text, place, visible.
    message.controls.lbMsg = "Error: El envío falló";
    message.controls.window.rect.left = 1500;
    message.controls.window.rect.top = 3000;
    message.controls.window.visible = true;
    views.refreshAll();
    QVERIFY(view.isVisible());
    QCOMPARE(view.windowModality(), Qt::ApplicationModal);
    QCOMPARE(view.pos(), QPoint(100, 200));
    QCOMPARE(view.size(), QSize(332, 109));
    auto* label = view.findChild<QLabel*>(QStringLiteral("lbMsg"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Error: El envío falló"));
    QCOMPARE(label->geometry(), view.rect());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    QVERIFY(!view.close());  // no close command of its own
    QVERIFY(message.controls.window.visible);

    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!message.controls.window.visible);
    QVERIFY(!view.isVisible());
}

QTEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
