// The traffic monitor window over the real TrafficMonitor, fed by the frame exchange on the
// simulated clock: the list takes each exchange as a new line and follows the end only while the
// view is at the end; scrolled back, the lines stay put while old ones are dropped; the lines
// are whole, coloured by outcome on the screen, and can be selected and copied; the window can
// be resized; the pause stops the list, not the counters; while the line runs the window catches
// up at its display tick.
#include "ui/traffic_monitor_window.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "link/frame_link.h"
#include "platform/qt/view_refresh.h"
#include "ui/program_fonts.h"
#include "widget_checks.h"

using namespace visor;

namespace {
// How many pixels of `image` are close to `rgb`: text is drawn smoothed, so only the middle of
// its strokes has the pure colour.
int PixelsNear(const QImage& image, unsigned rgb) {
    const QColor wanted = QColor::fromRgb(rgb);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                    std::abs(c.blue() - wanted.blue()) <
                40)
                ++n;
        }
    return n;
}
}  // namespace

class TrafficMonitorWindowTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void init();
    void cleanup();

    void appendsAndFollowsTheEndOnlyWhileTheViewIsThere();
    void scrolledBackTheLinesStayWhileOldOnesAreDropped();
    void linesAreWholeColouredOnTheScreenAndCopied();
    void theWindowResizesAndTheListTakesTheRoom();
    void pauseStopsTheListNotTheCountersAndReopeningFollows();
    void whileTheLineRunsTheWindowCatchesUpAtItsTick();

private:
    template <typename T>
    T* find(const char* name) {
        return test::FindWidget<T>(*window, QLatin1String(name));
    }
    TrafficListView* list() { return find<TrafficListView>("lstTrafico"); }
    QScrollBar* bar() { return list()->verticalScrollBar(); }
    // The text of the line at the top and at the bottom of the list's view.
    QString topLine() { return list()->rowText(list()->topRow()); }
    QString bottomLine() {
        return list()->rowText(std::min(list()->rowCount(), list()->topRow() + list()->visibleRows()) - 1);
    }
    QString allRows() {
        QStringList rows;
        for (int r = 0; r < list()->rowCount(); ++r) rows << list()->rowText(r);
        return rows.join(QLatin1Char('\n'));
    }
    // What the window shows once its display tick has come.
    void displayed() { QTRY_VERIFY_WITH_TIMEOUT(!window->pending(), 3000); }
    // `count` exchanges, each followed by the refresh the event loop does; `silent`: no reply;
    // `show`: then the window shows them at once, as at its display tick.
    void exchange(int count, bool silent = false, bool show = true) {
        for (int i = 0; i < count; ++i) {
            serial->responder = [silent](const std::vector<std::uint8_t>& r) -> std::optional<test::Reply> {
                if (silent) return std::nullopt;
                std::vector<std::uint8_t> reply(r.begin(), r.end() - 1);
                reply[3] = static_cast<std::uint8_t>(reply[3] + 1);
                return test::Reply{test::WithCheckByte(reply), 30};
            };
            link->SendFrame();
            link->ReceiveFrame();
            views.refreshAll();
        }
        if (show) window->showPending();
    }

    test::FakeEventLoop loop;
    std::unique_ptr<test::FakeSerialPort> serial;
    test::FakeDesktop desktop;
    ViewRefresh views;
    std::unique_ptr<FrameLink> link;
    std::unique_ptr<TrafficMonitor> traffic;
    std::unique_ptr<TrafficMonitorWindow> window;
};

void TrafficMonitorWindowTest::init() {
    serial = std::make_unique<test::FakeSerialPort>(loop);
    serial->open();
    link = std::make_unique<FrameLink>(*serial, loop, desktop);
    link->settings.baudRate = 9600;
    link->frame.frameFormat = 1;
    link->frame.plcId = 1;
    link->frame.command = CMD_READ_BLOCK;
    traffic = std::make_unique<TrafficMonitor>(*link, desktop);
    window = std::make_unique<TrafficMonitorWindow>(*traffic, views);
    traffic->Show();
    views.refreshAll();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TrafficMonitorWindowTest::cleanup() {
    window.reset();
    traffic.reset();
    link.reset();
    serial.reset();
}

void TrafficMonitorWindowTest::appendsAndFollowsTheEndOnlyWhileTheViewIsThere() {
    exchange(60);
    QCOMPARE(list()->rowCount(), 60);
    QCOMPARE(bar()->value(), bar()->maximum());
    QVERIFY(bar()->maximum() > 0);
    QCOMPARE(bottomLine(), QString::fromStdString(traffic->lines().back().text));

    // Scrolled back, new lines go below without moving the view.
    bar()->setValue(10);
    const QString top = topLine();
    exchange(5);
    QCOMPARE(list()->rowCount(), 65);
    QCOMPARE(bar()->value(), 10);
    QCOMPARE(topLine(), top);

    // Back at the end, it follows again.
    bar()->setValue(bar()->maximum());
    exchange(3);
    QCOMPARE(bar()->value(), bar()->maximum());
    QCOMPARE(bottomLine(), QString::fromStdString(traffic->lines().back().text));

    // "&Borrar" empties it; the next exchange is its first line.
    QTest::mouseClick(find<QPushButton>("cmdBorrar"), Qt::LeftButton);
    QCOMPARE(list()->rowCount(), 0);
    exchange(1);
    QCOMPARE(allRows(), QString::fromStdString(traffic->lines().front().text));
}

void TrafficMonitorWindowTest::scrolledBackTheLinesStayWhileOldOnesAreDropped() {
    exchange(TRAFFIC_MAX_LINES);
    bar()->setValue(bar()->maximum() / 2);
    const QString top = topLine();
    const int value = bar()->value();
    const QImage before = list()->viewport()->grab().toImage();
    exchange(40);
    QCOMPARE(list()->rowCount(), TRAFFIC_MAX_LINES);
    QCOMPARE(topLine(), top);
    QCOMPARE(bar()->value(), value - 40);
    // On the screen too: the same lines where they were.
    QCOMPARE(list()->viewport()->grab().toImage(), before);
    // The list holds what the monitor holds, line for line.
    QCOMPARE(list()->rowText(0), QString::fromStdString(traffic->lines().front().text));
    QCOMPARE(list()->rowText(TRAFFIC_MAX_LINES - 1), QString::fromStdString(traffic->lines().back().text));

    // A window hidden meanwhile catches up when it comes up again.
    traffic->Close();
    views.refreshAll();
    traffic->Show();
    exchange(1500);
    QCOMPARE(list()->rowCount(), TRAFFIC_MAX_LINES);
    QCOMPARE(list()->rowText(TRAFFIC_MAX_LINES - 1), QString::fromStdString(traffic->lines().back().text));
}

void TrafficMonitorWindowTest::linesAreWholeColouredOnTheScreenAndCopied() {
    exchange(3);
    exchange(2, true);  // two timeouts
    const auto& lines = traffic->lines();
    QCOMPARE(list()->rowCount(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(list()->rowText(i), QString::fromStdString(lines[static_cast<std::size_t>(i)].text));

    // Each line in its outcome's colour on the screen: the good replies green, the timeouts their
    // own colour, and neither colour in the other's lines.
    const QImage shown = list()->viewport()->grab().toImage();
    const int h = list()->rowHeight();
    for (int i = 0; i < 5; ++i) {
        const QImage band = shown.copy(0, (i - list()->topRow()) * h, shown.width(), h);
        const bool good = i < 3;
        const int own = PixelsNear(band, TrafficOutcomeRgb(good ? TRAFFIC_CORRECT : TRAFFIC_TIMEOUT));
        const int other = PixelsNear(band, TrafficOutcomeRgb(good ? TRAFFIC_TIMEOUT : TRAFFIC_CORRECT));
        QVERIFY2(own > 10 && other == 0,
                 qPrintable(QStringLiteral("line %1: %2 and %3").arg(i).arg(own).arg(other)));
    }
    const QImage counter = find<QLabel>("lbCuenta_2")->grab().toImage();
    QVERIFY(PixelsNear(counter, TrafficOutcomeRgb(TRAFFIC_TIMEOUT)) > 10);
    QCOMPARE(find<QLabel>("lbCuenta_2")->text(), QStringLiteral("Sin respuesta: 2"));

    // A line longer than the view: the view scrolls sideways to its end instead of cutting it.
    window->resize(500, 300);
    QTRY_VERIFY(list()->horizontalScrollBar()->maximum() > 0);
    const int across = list()->horizontalScrollBar()->maximum() + list()->viewport()->width();
    QVERIFY(across >= QFontMetrics(list()->font()).horizontalAdvance(list()->rowText(0)));

    // All selected with the keyboard and copied, as the user would.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    QString all;
    for (const auto& line : lines) all += QString::fromStdString(line.text) + QLatin1Char('\n');
    all.chop(1);
    QCOMPARE(QApplication::clipboard()->text(), all);

    // Two lines picked with the mouse, a click and a shift-click, shown selected and copied.
    window->resize(1200, 400);
    QTRY_COMPARE(list()->topRow(), 0);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 1 * h + h / 2));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 3 * h + h / 2));
    QCOMPARE(list()->selectedText(),
             QString::fromStdString(lines[1].text + "\n" + lines[2].text + "\n" + lines[3].text));
    const QImage picked = list()->viewport()->grab().toImage();
    const QColor highlight = list()->palette().color(QPalette::Highlight);
    QCOMPARE(picked.pixelColor(picked.width() - 3, 2 * h + h / 2), highlight);
    QVERIFY(picked.pixelColor(picked.width() - 3, 4 * h + h / 2) != highlight);
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), list()->selectedText());
}

void TrafficMonitorWindowTest::theWindowResizesAndTheListTakesTheRoom() {
    QVERIFY(window->minimumSize() != window->maximumSize());
    QCOMPARE(window->size(), QSize(1200, 400));  // 18000 x 6000 twips at first
    const QSize before = list()->size();
    window->resize(1400, 700);
    QTRY_COMPARE(list()->size(), before + QSize(200, 300));
    // The buttons stay at the bottom, "&Cerrar" at the right.
    QPushButton* close = find<QPushButton>("cmdCerrar");
    QCOMPARE(close->geometry().right(), window->width() - 5);
    QVERIFY(close->geometry().bottom() > 650);
}

void TrafficMonitorWindowTest::pauseStopsTheListNotTheCountersAndReopeningFollows() {
    exchange(2);
    QPushButton* pause = find<QPushButton>("cmdPausa");
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("&Seguir"));
    exchange(3);
    QCOMPARE(list()->rowCount(), 2);
    QCOMPARE(find<QLabel>("lbCuenta_0")->text(), QStringLiteral("Correcta: 5"));

    QTest::mouseClick(find<QPushButton>("cmdCerrar"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    traffic->Show();
    views.refreshAll();
    QCOMPARE(pause->text(), QStringLiteral("&Pausa"));
    exchange(1);
    QCOMPARE(list()->rowCount(), 3);
}

// While the line runs the window is drawn at its display tick, not on every exchange; the
// exchanges in between show together, by themselves.
void TrafficMonitorWindowTest::whileTheLineRunsTheWindowCatchesUpAtItsTick() {
    exchange(1);
    QLabel* correct = find<QLabel>("lbCuenta_0");
    QCOMPARE(correct->text(), QStringLiteral("Correcta: 1"));
    const QImage before = list()->viewport()->grab().toImage();
    exchange(3, false, false);
    QVERIFY(window->pending());
    QCOMPARE(correct->text(), QStringLiteral("Correcta: 1"));
    QCOMPARE(list()->viewport()->grab().toImage(), before);
    displayed();
    QCOMPARE(correct->text(), QStringLiteral("Correcta: 4"));
    const QImage after = list()->viewport()->grab().toImage();
    const int h = list()->rowHeight();
    QVERIFY(PixelsNear(after.copy(0, 3 * h, after.width(), h), TrafficOutcomeRgb(TRAFFIC_CORRECT)) > 10);
}

QTEST_MAIN(TrafficMonitorWindowTest)
#include "traffic_monitor_window_test.moc"
