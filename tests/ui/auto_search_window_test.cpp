// The search window over the real ControllerSearch: its widgets carry the controls' names,
// captions and geometry, the user's clicks reach the search, and every way of closing the window
// ends the search.
#include "ui/auto_search_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/port_control.h"
#include "platform/qt/view_refresh.h"
#include "shared/app_settings.h"
#include "ui/program_fonts.h"
#include "widget_checks.h"

using namespace visor;

class AutoSearchWindowTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void init();
    void cleanup();

    void comesUpWithItsCaptionsAndGeometry();
    void clicksReachTheSearch();
    void closeCommandEndsTheSearchAndHides();

private:
    template <typename T>
    T* find(const char* name) {
        return test::FindWidget<T>(*window, QLatin1String(name));
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }

    test::FakeEventLoop loop;
    std::unique_ptr<test::FakeSerialPort> serial;
    test::FakeDesktop desktop;
    ViewRefresh views;
    AppSettings settings;
    std::unique_ptr<FrameLink> link;
    std::unique_ptr<CommErrorLog> log;
    std::unique_ptr<PortControl> port;
    std::unique_ptr<ControllerSearch> search;
    std::unique_ptr<AutoSearchWindow> window;
};

void AutoSearchWindowTest::init() {
    serial = std::make_unique<test::FakeSerialPort>(loop);
    link = std::make_unique<FrameLink>(*serial, loop, desktop);
    log = std::make_unique<CommErrorLog>();
    port = std::make_unique<PortControl>(*link, *log, loop, desktop);
    search = std::make_unique<ControllerSearch>(*link, *port, settings, desktop);
    window = std::make_unique<AutoSearchWindow>(*search, views);
}

void AutoSearchWindowTest::cleanup() {
    window.reset();
    search.reset();
    port.reset();
    link.reset();
}

void AutoSearchWindowTest::comesUpWithItsCaptionsAndGeometry() {
    QVERIFY(!window->isVisible());
    search->Show();
    views.refreshAll();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->windowTitle(), QStringLiteral("Autobúsqueda"));
    QCOMPARE(window->size(), QSize(222, 158));  // 3330 x 2370 twips
    QCOMPARE(window->pos(), QPoint(849, 380));  // centred on the 1920 x 1080 screen

    const struct {
        const char* name;
        QString text;
        QRect pixels;  // twips / 15, relative to the parent
    } widgets[] = {
        {"Frame3D1", "Baudios", QRect(4, 0, 65, 93)},
        {"chkBaudios_0", "1200", QRect(8, 20, 49, 13)},
        {"chkBaudios_3", "9600", QRect(8, 68, 49, 13)},
        {"Label1", "Id", QRect(4, 100, 21, 13)},
        {"lbId", "000", QRect(20, 100, 29, 17)},
        {"Label2", "Baud", QRect(60, 100, 30, 13)},
        {"lbBaud", "0000", QRect(100, 100, 37, 17)},
        {"cmdReiniciar", "&Reiniciar", QRect(4, 132, 65, 21)},
        {"cmdContinuar", "Bus&car", QRect(76, 132, 69, 21)},
        {"cmdSalir", "&Salir", QRect(152, 132, 65, 21)},
        {"lstRta", "", QRect(72, 4, 145, 93)},
    };
    for (const auto& w : widgets) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(w.name));
        QVERIFY2(widget, w.name);
        QCOMPARE(widget->geometry(), w.pixels);
        QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), w.name);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
        if (auto* g = qobject_cast<QGroupBox*>(widget)) text = g->title();
        QCOMPARE(text, w.text);
    }
    auto* list = find<QListWidget>("lstRta");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("ID      Baudios"));
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) QVERIFY(!box->isChecked());
}

void AutoSearchWindowTest::clicksReachTheSearch() {
    search->Show();
    views.refreshAll();
    auto* box = find<QCheckBox>("chkBaudios_2");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(search->controls.chkBaudios[2].checked);
    QVERIFY(!search->controls.chkBaudios[0].checked);

    click("cmdContinuar");
    QVERIFY(search->searchActive);
    QCOMPARE(find<QPushButton>("cmdContinuar")->text(), QStringLiteral("&Detener"));
    click("cmdContinuar");
    QVERIFY(!search->searchActive);
    QCOMPARE(find<QPushButton>("cmdContinuar")->text(), QStringLiteral("&Continuar"));

    search->searchId = 30;
    click("cmdReiniciar");
    QVERIFY(search->searchActive);
    QCOMPARE(search->searchId, 0);

    // What a step shows.
    search->controls.lbId.caption = "31";
    search->controls.lstRta.push_back("31       2400");
    views.refreshAll();
    QCOMPARE(find<QLabel>("lbId")->text(), QStringLiteral("31"));
    QCOMPARE(find<QListWidget>("lstRta")->item(1)->text(), QStringLiteral("31       2400"));

    click("cmdSalir");
    QVERIFY(!search->searchActive);
    QVERIFY(!window->isVisible());
}

void AutoSearchWindowTest::closeCommandEndsTheSearchAndHides() {
    search->Show();
    search->Continuar();
    views.refreshAll();
    QVERIFY(!window->close());  // the core decides, and closes it
    QVERIFY(!search->searchActive);
    QVERIFY(!search->controls.window.exists);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(AutoSearchWindowTest)
#include "auto_search_window_test.moc"
