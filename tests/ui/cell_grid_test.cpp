// The memory panels' grid on its own: the keys and the mouse move its current cell as an item
// view's would, only the user's moves are signalled, a repaint draws each cell once however the
// repainted region is cut, and a cell repainted with each new text leaves the screen as a grid
// that showed the last text from the start.
#include "ui/cell_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "ui/program_fonts.h"

using visor::CellGrid;

namespace {

// Four rows of three columns, every cell with a text, in a window of its own.
struct SmallGrid {
    QWidget window;
    CellGrid* grid = nullptr;
    SmallGrid() {
        grid = new CellGrid(4, 3, &window);
        grid->setGeometry(0, 0, 200, 100);
        for (int r = 0; r < 4; ++r) {
            grid->setRowHeight(r, 16);
            for (int c = 0; c < 3; ++c) grid->setCell(r, c, QStringLiteral("%1%2").arg(r).arg(c), c == 1);
        }
        for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, 40);
        window.resize(220, 120);
        window.show();
    }
};

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What the screen shows of a window: its backing store, not a fresh paint of it.
QImage Screen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class CellGridTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(visor::RegisterProgramFonts()); }

    void keysMoveTheCurrentCellWithinTheGrid_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toCol");
        QTest::newRow("down") << 1 << 1 << int(Qt::Key_Down) << false << 2 << 1;
        QTest::newRow("up") << 1 << 1 << int(Qt::Key_Up) << false << 0 << 1;
        QTest::newRow("up at the top stays") << 0 << 1 << int(Qt::Key_Up) << false << 0 << 1;
        QTest::newRow("down at the bottom stays") << 3 << 1 << int(Qt::Key_Down) << false << 3 << 1;
        QTest::newRow("left at the first column stays") << 2 << 0 << int(Qt::Key_Left) << false << 2 << 0;
        QTest::newRow("right at the last column stays") << 2 << 2 << int(Qt::Key_Right) << false << 2 << 2;
        QTest::newRow("home") << 2 << 2 << int(Qt::Key_Home) << false << 2 << 0;
        QTest::newRow("control home") << 2 << 2 << int(Qt::Key_Home) << true << 0 << 0;
        QTest::newRow("end") << 1 << 0 << int(Qt::Key_End) << false << 1 << 2;
        QTest::newRow("control end") << 1 << 0 << int(Qt::Key_End) << true << 3 << 2;
        QTest::newRow("page up") << 2 << 1 << int(Qt::Key_PageUp) << false << 0 << 1;
        QTest::newRow("page down") << 1 << 1 << int(Qt::Key_PageDown) << false << 3 << 1;
    }
    void keysMoveTheCurrentCellWithinTheGrid() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, key);
        QFETCH(bool, control);
        QFETCH(int, toRow);
        QFETCH(int, toCol);
        SmallGrid g;
        g.grid->setCurrentCell(row, col);
        QSignalSpy moved(g.grid, &CellGrid::currentCellChanged);
        QTest::keyClick(g.grid, Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(g.grid->currentRow(), toRow);
        QCOMPARE(g.grid->currentColumn(), toCol);
        const bool moves = toRow != row || toCol != col;
        QCOMPARE(moved.size(), moves ? 1 : 0);
        if (moves) QCOMPARE(moved.at(0), (QVariantList{toRow, toCol}));
    }

    // The program's own moves are not the user's: they reach no one.
    void setCurrentCellIsSilent() {
        SmallGrid g;
        QSignalSpy moved(g.grid, &CellGrid::currentCellChanged);
        g.grid->setCurrentCell(2, 2);
        QCOMPARE(g.grid->currentRow(), 2);
        QCOMPARE(moved.size(), 0);
    }

    // The left button moves the current cell as it goes down; a click is a press and a release
    // on the same cell; the right button leaves the current cell where it is and says where it
    // went down, (-1, -1) off the cells.
    void theMouseMovesAndReports() {
        SmallGrid g;
        QWidget* area = g.grid->cellArea();
        QSignalSpy moved(g.grid, &CellGrid::currentCellChanged);
        QSignalSpy clicked(g.grid, &CellGrid::cellClicked);
        QSignalSpy right(g.grid, &CellGrid::rightButtonPressed);

        QTest::mousePress(area, Qt::LeftButton, {}, g.grid->cellRect(2, 1).center());
        QCOMPARE(moved.size(), 1);
        QTest::mouseRelease(area, Qt::LeftButton, {}, g.grid->cellRect(2, 2).center());
        QCOMPARE(clicked.size(), 0);  // released on another cell
        QTest::mouseClick(area, Qt::LeftButton, {}, g.grid->cellRect(3, 0).center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0), (QVariantList{3, 0}));

        QTest::mousePress(area, Qt::RightButton, {}, g.grid->cellRect(1, 2).center());
        QCOMPARE(g.grid->currentRow(), 3);
        QCOMPARE(g.grid->currentColumn(), 0);
        QTest::mousePress(area, Qt::RightButton, {}, QPoint(g.grid->cellRect(0, 2).right() + 5, 2));
        QCOMPARE(right.size(), 2);
        QCOMPARE(right.at(0).mid(0, 2), (QVariantList{1, 2}));
        QCOMPARE(right.at(1).mid(0, 2), (QVariantList{-1, -1}));
    }

    void copyPutsTheCurrentCellsTextOnTheClipboard() {
        SmallGrid g;
        g.grid->setCurrentCell(2, 1);
        QTest::keySequence(g.grid, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("21"));
    }

    // A repainted region cut into bands that both cross a cell still draws the cell once: its
    // glyphs blended twice would come out darker at their edges.
    void aCellInTwoBandsOfTheRegionIsDrawnOnce() {
        SmallGrid g;
        g.grid->setCell(1, 1, QStringLiteral("863"), true);  // curves: grey edges
        QWidget* area = g.grid->cellArea();
        const QRect cell = g.grid->cellRect(1, 1);
        const auto drawn = [&](const QRegion& region) {
            QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            // The region's corner goes to the same place of the image: the cell stays where it is.
            area->render(&image, region.boundingRect().topLeft(), region);
            return image.copy(cell);
        };
        const QRegion whole(cell);
        const QRegion bands = QRegion(cell.adjusted(-10, 0, 0, -cell.height() / 2)) +
                              QRegion(cell.adjusted(0, cell.height() / 2, 10, 0));
        QVERIFY(bands.rectCount() >= 2);
        QVERIFY(bands.contains(cell));
        QCOMPARE(drawn(bands), drawn(whole));
    }

    // Each text shown in turn, right-aligned in one cell and left-aligned in the one beside it,
    // and painted before the next: the numbers repaint inside the lines, a text between them
    // repaints the whole cell, a number too wide is cut. The screen ends as a grid that showed
    // the last texts from the start, its lines whole: enabled, disabled, with the focus on
    // one of the cells, and in a row with a background of its own.
    void theScreenAfterARunOfTextsIsAsIfTheLastWasShownFromTheStart_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("state");
        const QStringList numbers = {"0", "147", "25856", "-128", "FF h", "0 h", "65535", "9", ""};
        const QStringList mixed = {"A", "25856", "Añ", "12345678901234567890", "PLC", "-1", "C", "7"};
        for (const char* state : {"enabled", "disabled", "focus", "background"}) {
            QTest::addRow("numbers, %s", state) << numbers << QString::fromLatin1(state);
            QTest::addRow("texts among numbers, %s", state) << mixed << QString::fromLatin1(state);
        }
    }
    void theScreenAfterARunOfTextsIsAsIfTheLastWasShownFromTheStart() {
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        const int row = state == QLatin1String("background") ? 0 : 2;
        const auto prepare = [&](SmallGrid& g) {
            if (state == QLatin1String("disabled")) g.grid->setEnabled(false);
            if (state == QLatin1String("background")) g.grid->setRowBackground(0, QColor(0xd4, 0xd0, 0xc8));
            if (state == QLatin1String("focus")) {
                g.grid->setCurrentCell(row, 1);
                g.window.activateWindow();
                g.grid->setFocus();
                QVERIFY(QTest::qWaitForWindowActive(&g.window));
                QVERIFY(g.grid->hasFocus());
            }
            QVERIFY(QTest::qWaitForWindowExposed(&g.window));
        };
        SmallGrid running;
        prepare(running);
        PaintCount watch(running.grid->cellArea());
        for (const QString& text : texts) {
            const int before = watch.paints;
            running.grid->setCell(row, 1, text, true);
            running.grid->setCell(row, 2, text, false);
            QTRY_VERIFY(watch.paints > before);
        }
        // Read before the other window takes the focus.
        const QImage screen = Screen(running.window);
        SmallGrid fresh;
        fresh.grid->setCell(row, 1, texts.last(), true);
        fresh.grid->setCell(row, 2, texts.last(), false);
        prepare(fresh);
        QCOMPARE(screen, Screen(fresh.window));
    }
};

QTEST_MAIN(CellGridTest)
#include "cell_grid_test.moc"
