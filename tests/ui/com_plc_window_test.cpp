// The serial settings dialog over the real PortControl and the test fakes: the widgets carry the
// controls' names, captions and geometry, start with the core's selections, forward the user's
// clicks and scrolls to LinkSettings, and follow the core's state back.
#include "ui/com_plc_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/port_control.h"
#include "monitor/main_window_controls.h"
#include "platform/qt/view_refresh.h"
#include "ui/program_fonts.h"
#include "widget_checks.h"

using namespace visor;

class ComPlcWindowTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void init();
    void cleanup();

    void namesAndCaptions();
    void geometryInPixels_data();
    void geometryInPixels();
    void everyControlInsideItsParent();
    void initialSelections();
    void clickingAnOptionStoresItsValue_data();
    void clickingAnOptionStoresItsValue();
    void scrollBarsShowAndStoreTheirValue();
    void activationShowsTheStoredSettings();
    void aceptarReopensThePortAndHides();
    void closingTheWindowLeavesThePortClosed();
    void doubleClickOnCreditsShowsAbout();

private:
    template <typename T>
    T* find(const char* name) {
        return test::FindWidget<T>(*window, QLatin1String(name));
    }
    void showDialog() {
        port->controls.window.visible = true;
        port->controls.window.modal = true;
        views.refreshAll();
    }

    test::FakeEventLoop loop;
    std::unique_ptr<test::FakeSerialPort> serial;
    test::FakeDesktop desktop;
    ViewRefresh views;
    std::unique_ptr<FrameLink> link;
    std::unique_ptr<CommErrorLog> log;
    std::unique_ptr<PortControl> port;
    std::unique_ptr<ComPlcWindow> window;
};

void ComPlcWindowTest::init() {
    serial = std::make_unique<test::FakeSerialPort>(loop);
    desktop = test::FakeDesktop();
    link = std::make_unique<FrameLink>(*serial, loop, desktop);
    link->settings = LinkSettings{2, 0, 4800, 2, 8, "e"};
    log = std::make_unique<CommErrorLog>();
    port = std::make_unique<PortControl>(*link, *log, loop, desktop);
    window = std::make_unique<ComPlcWindow>(*port, views);
}

void ComPlcWindowTest::cleanup() {
    window.reset();
    port.reset();
    link.reset();
}

void ComPlcWindowTest::namesAndCaptions() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Comunicación Serie"));
    QCOMPARE(find<QGroupBox>("Frame1")->title(), QStringLiteral("Puerto"));
    QCOMPARE(find<QGroupBox>("Frame2")->title(), QStringLiteral("Baudios"));
    QCOMPARE(find<QGroupBox>("frAvanzadas")->title(), QStringLiteral("Avanzadas"));
    QCOMPARE(find<QGroupBox>("Frame5")->title(), QStringLiteral("Palabra"));
    QCOMPARE(find<QGroupBox>("Frame7")->title(), QStringLiteral("Stop bit"));
    QCOMPARE(find<QGroupBox>("Frame4")->title(), QStringLiteral("DTR"));
    QCOMPARE(find<QGroupBox>("Frame6")->title(), QStringLiteral("Paridad"));
    QCOMPARE(find<QLabel>("Label2")->text(), QStringLiteral("Delay"));
    QCOMPARE(find<QLabel>("Label3")->text(), QStringLiteral("TimeOut"));
    QCOMPARE(find<QLabel>("lbDelay")->text(), QStringLiteral("000"));
    QCOMPARE(find<QLabel>("lbTimeOut")->text(), QStringLiteral("000"));
    QCOMPARE(find<QPushButton>("cmdAceptar")->text(), QStringLiteral("&Aceptar"));
    QCOMPARE(find<QLabel>("Label1")->text(), QString::fromUtf8(CREDITS_LABEL));

    const struct {
        const char* name;
        QStringList captions;
    } groups[] = {
        {"opComm", {"1", "2", "3", "4", "5", "6"}},
        {"opBaudios", {"1200", "2400", "4800", "9600"}},
        {"opPalabra", {"7", "8"}},
        {"opStopBit", {"1", "2"}},
        {"opDTR", {"0", "1"}},
        {"opParidad", {"E", "O", "N", "0"}},
    };
    for (const auto& group : groups) {
        for (int i = 0; i < group.captions.size(); ++i) {
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(group.name)).arg(i);
            auto* option = window->findChild<QRadioButton*>(name);
            QVERIFY2(option, qPrintable(name));
            QCOMPARE(option->text(), group.captions[i]);
        }
    }
    auto* scroll = find<QScrollBar>("adjTimeOut");
    QCOMPARE(scroll->orientation(), Qt::Horizontal);
    QCOMPARE(scroll->minimum(), -150);
    QCOMPARE(scroll->maximum(), 400);
    QCOMPARE(scroll->pageStep(), 10);
    QCOMPARE(scroll->singleStep(), 1);
}

void ComPlcWindowTest::geometryInPixels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");  // twips / 15, relative to the parent
    QTest::newRow("Frame1") << "Frame1" << QRect(4, 0, 61, 121);
    QTest::newRow("opComm_2 is narrower") << "opComm_2" << QRect(8, 48, 25, 16);
    QTest::newRow("opComm_5") << "opComm_5" << QRect(8, 96, 33, 16);
    QTest::newRow("opBaudios_3") << "opBaudios_3" << QRect(64, 28, 49, 16);
    QTest::newRow("frAvanzadas") << "frAvanzadas" << QRect(68, 0, 229, 121);
    QTest::newRow("opParidad_3 in Frame6") << "opParidad_3" << QRect(40, 32, 25, 16);
    QTest::newRow("adjDelay") << "adjDelay" << QRect(84, 68, 141, 16);
    QTest::newRow("lbTimeOut") << "lbTimeOut" << QRect(124, 88, 25, 13);
    QTest::newRow("cmdAceptar") << "cmdAceptar" << QRect(216, 124, 81, 48);
    QTest::newRow("Label1") << "Label1" << QRect(4, 180, 125, 14);
}

void ComPlcWindowTest::geometryInPixels() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    auto* widget = window->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
}

void ComPlcWindowTest::everyControlInsideItsParent() {
    QCOMPARE(window->size(), QSize(301, 198));
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        const QRect room = child->parentWidget()->rect();
        QVERIFY2(room.contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void ComPlcWindowTest::initialSelections() {
    const QStringList selected{"opComm_1",    "opBaudios_2", "opPalabra_1",
                               "opStopBit_1", "opDTR_0",     "opParidad_0"};
    for (QRadioButton* option : window->findChildren<QRadioButton*>())
        QCOMPARE(option->isChecked(), selected.contains(option->objectName()));
    QCOMPARE(find<QScrollBar>("adjDelay")->value(), 0);
    QVERIFY(!window->isVisible());
}

void ComPlcWindowTest::clickingAnOptionStoresItsValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");  // the LinkSettings field it sets, as "field=value"
    QTest::newRow("port 5") << "opComm_4"
                            << "comPort=5";
    QTest::newRow("9600 baud") << "opBaudios_3"
                               << "baudRate=9600";
    QTest::newRow("1200 baud") << "opBaudios_0"
                               << "baudRate=1200";
    QTest::newRow("7 data bits") << "opPalabra_0"
                                 << "dataBits=7";
    QTest::newRow("1 stop bit") << "opStopBit_0"
                                << "stopBits=1";
    QTest::newRow("DTR on") << "opDTR_1"
                            << "dtrEnable=1";
    QTest::newRow("mark parity") << "opParidad_3"
                                 << "parity=m";
    QTest::newRow("odd parity") << "opParidad_1"
                                << "parity=o";
}

void ComPlcWindowTest::clickingAnOptionStoresItsValue() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    showDialog();
    auto* option = window->findChild<QRadioButton*>(name);
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));

    const LinkSettings& s = link->settings;
    const QString actual =
        QStringLiteral("comPort=%1 baudRate=%2 dataBits=%3 stopBits=%4 dtrEnable=%5 parity=%6")
            .arg(s.comPort)
            .arg(s.baudRate)
            .arg(s.dataBits)
            .arg(s.stopBits)
            .arg(s.dtrEnable)
            .arg(QString::fromStdString(s.parity));
    QVERIFY2(actual.split(' ').contains(expected), qPrintable(actual));
    QVERIFY(option->isChecked());
    // The core's state agrees, and only one option of the group is selected.
    const QString group = name.section('_', 0, 0);
    int checked = 0;
    for (QRadioButton* other : window->findChildren<QRadioButton*>())
        if (other->objectName().startsWith(group + '_') && other->isChecked()) ++checked;
    QCOMPARE(checked, 1);
    // Nothing reaches the port before "&Aceptar".
    QVERIFY(serial->calls.empty());
}

void ComPlcWindowTest::scrollBarsShowAndStoreTheirValue() {
    showDialog();
    auto* delay = find<QScrollBar>("adjDelay");
    delay->triggerAction(QAbstractSlider::SliderPageStepAdd);
    delay->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(link->settings.delayExtraMs, 11);
    QCOMPARE(find<QLabel>("lbDelay")->text(), QStringLiteral("11"));

    auto* timeout = find<QScrollBar>("adjTimeOut");
    timeout->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(link->settings.timeoutExtraMs, -150);
    QCOMPARE(find<QLabel>("lbTimeOut")->text(), QStringLiteral("-150"));
    QCOMPARE(link->settings.delayExtraMs, 11);
}

void ComPlcWindowTest::activationShowsTheStoredSettings() {
    link->settings = LinkSettings{5, 0, 9600, 1, 7, "M"};
    link->settings.delayExtraMs = 250;
    link->settings.timeoutExtraMs = -20;
    port->Activate();
    showDialog();
    const QStringList selected{"opComm_4",    "opBaudios_3", "opPalabra_0",
                               "opStopBit_0", "opDTR_0",     "opParidad_3"};
    for (QRadioButton* option : window->findChildren<QRadioButton*>())
        QVERIFY2(option->isChecked() == selected.contains(option->objectName()),
                 qPrintable(option->objectName()));
    QCOMPARE(find<QScrollBar>("adjDelay")->value(), 250);
    QCOMPARE(find<QLabel>("lbDelay")->text(), QStringLiteral("250"));
    QCOMPARE(find<QScrollBar>("adjTimeOut")->value(), -20);
    QCOMPARE(find<QLabel>("lbTimeOut")->text(), QStringLiteral("-20"));
    // Setting the widgets from the core is not taken for a user's move.
    QCOMPARE(link->settings.delayExtraMs, 250);
    QCOMPARE(link->settings.parity, std::string("m"));
}

void ComPlcWindowTest::aceptarReopensThePortAndHides() {
    showDialog();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(find<QPushButton>("cmdAceptar"), Qt::LeftButton);
    QVERIFY(std::find(serial->calls.begin(), serial->calls.end(), "open") != serial->calls.end());
    QCOMPARE(serial->settingsText, std::string("4800,e,8,2"));
    QVERIFY(!port->controls.window.visible);
    QVERIFY(!window->isVisible());
}

void ComPlcWindowTest::closingTheWindowLeavesThePortClosed() {
    showDialog();
    QTest::mouseClick(find<QRadioButton>("opBaudios_0"), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(window->close() == false);  // the close is turned into the core's WindowClosed
    QVERIFY(!port->controls.window.visible);
    QVERIFY(!port->controls.window.exists);
    QVERIFY(!window->isVisible());
    QVERIFY(serial->calls.empty());
    QCOMPARE(link->settings.baudRate, 1200);  // the choice stays in LinkSettings
}

void ComPlcWindowTest::doubleClickOnCreditsShowsAbout() {
    showDialog();
    QTest::mouseDClick(find<QLabel>("Label1"), Qt::LeftButton);
    QCOMPARE(desktop.messages.size(), std::size_t(1));
    QCOMPARE(desktop.messages[0].title, std::string(ABOUT_TITLE));
    QCOMPARE(desktop.messages[0].style, MB_ICON_INFORMATION);
}

QTEST_MAIN(ComPlcWindowTest)
#include "com_plc_window_test.moc"
