// The trend graph window and its settings window over the core: what is drawn stays in the
// picture until cleared, the mouse reaches the navigation in the drawing's coordinates, and the
// settings window keeps its texts and switches while hidden.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "graphs/graph_settings.h"
#include "graphs/trend_graph.h"
#include "platform/qt/view_refresh.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/picture_box.h"
#include "ui/program_fonts.h"

using namespace visor;

namespace {

struct Graph {
    ViewRefresh views;
    test::FakeEventLoop loop;
    test::FakeDesktop desktop;
    AppSettings settings;
    GraphData data;
    GraphSettings settingsCore{data};
    std::unique_ptr<Timer> tmrAdq = loop.createTimer([this] { data.SampleDue(); });
    TrendGraph trend{data, settingsCore, *tmrAdq, desktop, settings};
    GraphWindow window{trend, views};
    GraphSettingsWindow settingsWindow{settingsCore, trend, views};

    Graph() { settingsCore.FillBindingLists(); }
    void sample(int value) {
        data.SampleDue();
        PanelReading r;
        r.format.graphLinked = true;
        r.values.fill(value);
        trend.panelShown(r);
        views.refreshAll();
    }
    PictureBox* picture(const char* name) { return window.findChild<PictureBox*>(QLatin1String(name)); }
};

int pixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// Yellowish pixels: text is drawn smoothed, so few of its pixels are the pure colour.
int yellowPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) < 50) ++n;
        }
    return n;
}

// The pointer moved over a widget, delivered as the desktop delivers it: to the widget, then on to
// its parents while it ignores the move.
void movePointer(QWidget* w, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The area of the whole window, as the screen shows it, where `w` lies.
QImage shownPart(QWidget& window, const QWidget* w) {
    return window.grab().toImage().copy(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
}

// Pixels of a colour in one row of an image.
int pixelsInRow(const QImage& image, int y, QRgb colour) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// Yellowish pixels of `text` drawn alone in the picture's font, as the strips draw their labels.
int yellowPixelsOfText(const QString& text) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(SansFont(11));
    p.setPen(QColor(255, 255, 0));
    p.drawText(QPointF(20, 25), text);
    p.end();
    return yellowPixels(image);
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

}  // namespace

class GraphWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void curvesAndScalesStayInThePictureUntilCleared();
    void aDraggedRectangleBecomesTheView();
    void settingsWindowHidesAndKeepsItsState();
    void exportarSitsInFreeRoomAndWritesTheSamples();
    void theWholeRangeOfTheViewShows();
    void theLabelsAtTheEndsOfTheStripsShowWhole();
    void theCoordinateBoxStaysInThePicture();
    void aStrokeBeyondAnEdgeDrawsNothingAndOneAcrossItIsCut();
    void theScreenShowsEachNewSegmentAsThePictureHasIt();
    void theCornerSquareHidesOnlyTheCrosshair();
    void theRangeBoxesShowTheStartOfTheirNumbers();
};

void GraphWindowsTest::curvesAndScalesStayInThePictureUntilCleared() {
    Graph g;
    g.settingsCore.SetCurveEnabled(0, true);
    g.trend.ShowGraph();
    g.views.refreshAll();
    QVERIFY(g.window.isVisible());
    QCOMPARE(g.window.windowTitle(), QStringLiteral("Gráfico"));
    PictureBox* gr = g.picture("picGr");
    QVERIFY(gr);
    QCOMPARE(gr->geometry(), QRect(40, 0, 449, 373));
    QVERIFY(yellowPixels(g.picture("picScaleV")->image()) > 50);       // the labels
    QVERIFY(pixelsOf(g.picture("picScaleH")->image(), 0x00FF00) > 0);  // the small ticks

    for (int i = 0; i < 100; ++i) g.sample(i % 2 ? 700 : 100);
    const int drawn = pixelsOf(gr->image(), 0xFFFFFF);
    QVERIFY(drawn > 1000);
    gr->repaint();  // a paint only shows the picture
    QCOMPARE(pixelsOf(gr->image(), 0xFFFFFF), drawn);
    QVERIFY(pixelsOf(gr->image(), 0x0000FF) > 400);  // the zero line

    g.desktop.questionAnswers.push_back(Answer::Yes);
    QTest::mouseClick(g.window.findChild<QPushButton*>(QStringLiteral("cmdBorrarGrafico")), Qt::LeftButton);
    QCOMPARE(g.desktop.questions.size(), size_t(1));
    QCOMPARE(pixelsOf(gr->image(), 0xFFFFFF), 0);
    QCOMPARE(g.data.sampleIndex, 0.0f);

    g.window.close();  // its close command discards the window
    QVERIFY(!g.window.isVisible());
    QVERIFY(!g.trend.controls.window.exists);
}

void GraphWindowsTest::aDraggedRectangleBecomesTheView() {
    Graph g;
    g.trend.ShowGraph();
    g.views.refreshAll();
    PictureBox* gr = g.picture("picGr");
    // 449 x 373 pixels for X 0..1000 and Y 800..0.
    const QPoint from = gr->toPixels(100, 600).toPoint(), to = gr->toPixels(300, 200).toPoint();
    QTest::mousePress(gr, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(gr, to);
    QVERIFY(g.trend.controls.Line1[0].visible);
    QTest::mouseRelease(gr, Qt::LeftButton, Qt::NoModifier, to);
    const PictureCoordinates c = g.trend.picGr().coordinates();
    QVERIFY(std::fabs(c.left - 100) < 3);
    QVERIFY(std::fabs(c.left + c.width - 300) < 3);
    QVERIFY(std::fabs(c.top - 600) < 3);
    QVERIFY(std::fabs(c.top + c.height - 200) < 3);
    QVERIFY(g.window.findChild<QPushButton*>(QStringLiteral("cmdZoomBack"))->isEnabled());
    QVERIFY(g.window.findChild<QLabel*>(QStringLiteral("lbXY"))->text().contains(QLatin1Char('\n')));
    QTest::mouseClick(g.window.findChild<QPushButton*>(QStringLiteral("cmdZoomBack")), Qt::LeftButton);
    QCOMPARE(g.trend.picGr().coordinates(), (PictureCoordinates{0, 800, 1000, -800}));

    // The X spins point left and right; the left arrow of "SCALE" narrows the range.
    auto* scaleDown = g.window.findChild<QWidget*>(QStringLiteral("spXScale"))
                          ->findChild<QToolButton*>(QStringLiteral("down"));
    QCOMPARE(scaleDown->arrowType(), Qt::LeftArrow);
    QTest::mouseClick(scaleDown, Qt::LeftButton);
    QCOMPARE(g.trend.picGr().coordinates(), (PictureCoordinates{10, 800, 980, -800}));
    auto* yUp =
        g.window.findChild<QWidget*>(QStringLiteral("spY100"))->findChild<QToolButton*>(QStringLiteral("up"));
    QTest::mouseClick(yUp, Qt::LeftButton);
    QCOMPARE(g.trend.picGr().coordinates(), (PictureCoordinates{10, 1800, 980, -800}));
}

void GraphWindowsTest::settingsWindowHidesAndKeepsItsState() {
    Graph g;
    g.trend.ShowGraph();
    QTest::mouseClick(g.window.findChild<QPushButton*>(QStringLiteral("cmdSetG")), Qt::LeftButton);
    QVERIFY(g.settingsWindow.isVisible());
    QCOMPARE(g.settingsWindow.windowTitle(), QStringLiteral("Seteos gráficos"));

    auto* draw = g.settingsWindow.findChild<QCheckBox*>(QStringLiteral("chkCurvaEnabled_2"));
    QTest::mouseClick(draw, Qt::LeftButton);
    QVERIFY(g.settingsCore.curveEnabled(2));
    auto* list = g.settingsWindow.findChild<QComboBox*>(QStringLiteral("cbBind_2"));
    QCOMPARE(list->count(), 16);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(g.data.curveItem[2], 1);
    QTest::keyClicks(list->lineEdit(), QStringLiteral("x"));
    QCOMPARE(g.data.curveItem[2], -1);

    auto* period = g.settingsWindow.findChild<QLineEdit*>(QStringLiteral("txtTimeAdq"));
    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("0.5"));
    QTest::keyClick(period, Qt::Key_Return);
    QCOMPARE(g.tmrAdq->interval(), 500);

    QVERIFY(!g.settingsWindow.close());
    QVERIFY(!g.settingsWindow.isVisible());
    QTest::mouseClick(g.window.findChild<QPushButton*>(QStringLiteral("cmdSetG")), Qt::LeftButton);
    QVERIFY(g.settingsWindow.isVisible());
    QVERIFY(draw->isChecked());
    QCOMPARE(period->text(), QStringLiteral("0.5"));
    QCOMPARE(list->currentText(), QStringLiteral("1x"));
    auto* swatch = g.settingsWindow.findChild<QLabel*>(QStringLiteral("lbMuestraColor_3"));
    QCOMPARE(swatch->palette().color(QPalette::Window), QColor(255, 0, 0));
}

void GraphWindowsTest::exportarSitsInFreeRoomAndWritesTheSamples() {
    Graph g;
    g.trend.ShowGraph();
    g.views.refreshAll();
    auto* button = g.window.findChild<QPushButton*>(QStringLiteral("cmdExportar"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Exportar..."));
    QVERIFY(button->isVisible());
    QVERIFY(g.window.rect().contains(button->geometry()));
    // It covers none of the window's other controls, and its caption fits.
    for (QWidget* other : g.window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != button)
            QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());

    g.sample(300);
    g.sample(301);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafico.csv"));
    g.desktop.fileAnswers.push_back(path.toStdString());
    QTest::mouseClick(button, Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 4);  // the header, two positions, the empty rest after the last CR LF
    QCOMPARE(lines[1], QByteArray("0,300,300,300,300,300,300,300,300\r"));
    QCOMPARE(lines[2], QByteArray("1,301,301,301,301,301,301,301,301\r"));
}

// The horizontal strip lies over the drawing's last row: the bottom of the range (the zero line of
// the usual view, the low level of a bit) is drawn on the last row that shows.
void GraphWindowsTest::theWholeRangeOfTheViewShows() {
    Graph g;
    g.settingsCore.SetCurveEnabled(0, true);
    g.trend.ShowGraph();
    g.views.refreshAll();
    PictureBox* gr = g.picture("picGr");
    const int lastShown = g.picture("picScaleH")->y() - gr->y() - 1;
    QCOMPARE(lastShown, 371);
    QImage shown = shownPart(g.window, gr);
    QVERIFY2(pixelsInRow(shown, lastShown, 0x0000FF) > 440, "the zero line");

    // A bit between 0 and 1 in a view of 1..0: both levels show, the low one on the last row.
    auto* settings = &g.settingsWindow;
    for (const auto& [name, text] :
         {std::pair{"txtY1", "1"}, std::pair{"txtY2", "0"}, std::pair{"txtX2", "100"}}) {
        auto* box = settings->findChild<QLineEdit*>(QLatin1String(name));
        box->setText(QLatin1String(text));
        Q_EMIT box->textEdited(box->text());
    }
    QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("cmdAceptarXY")), Qt::LeftButton);
    for (int i = 0; i < 100; ++i) g.sample(i / 10 % 2);
    shown = shownPart(g.window, gr);
    QVERIFY2(pixelsInRow(shown, lastShown, 0xFFFFFF) >= 150, "the low level");
    QVERIFY2(pixelsInRow(shown, 0, 0xFFFFFF) >= 150, "the high level");
    // The pointer on the last row that shows reads the bottom of the range.
    movePointer(gr, QPoint(10, lastShown));
    QCOMPARE(g.trend.controls.lbXY.caption.substr(g.trend.controls.lbXY.caption.find('\n') + 1),
             std::string("0.0"));
}

// The last X label ends at the strip's right edge instead of past it, and the bottom Y label
// stands above the strip's bottom instead of below it: the screen shows them whole.
void GraphWindowsTest::theLabelsAtTheEndsOfTheStripsShowWhole() {
    Graph g;
    g.trend.ShowGraph();
    g.views.refreshAll();
    PictureBox* scaleH = g.picture("picScaleH");
    const QImage strip = shownPart(g.window, scaleH);
    const QImage lastLabel = strip.copy(strip.width() - 40, 0, 40, strip.height());
    QVERIFY2(
        yellowPixels(lastLabel) >= yellowPixelsOfText(QStringLiteral("1000")) * 9 / 10,
        qPrintable(QStringLiteral("%1 of %2").arg(yellowPixels(lastLabel)).arg(yellowPixelsOfText("1000"))));
    // The first label and the tick at the left edge are not under the corner square.
    const QImage firstLabel = strip.copy(0, 0, 12, strip.height());
    QVERIFY(yellowPixels(firstLabel) >= yellowPixelsOfText(QStringLiteral("0")) * 9 / 10);
    QCOMPARE(strip.pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);

    PictureBox* scaleV = g.picture("picScaleV");
    const QImage vertical = shownPart(g.window, scaleV);
    const QImage bottom = vertical.copy(0, vertical.height() - 20, 30, 20);
    QVERIFY2(yellowPixels(bottom) >= yellowPixelsOfText(QStringLiteral("0")) * 9 / 10, "the bottom label");
}

// A stroke with both ends beyond one edge of the picture has no pixel in it (a curve above the
// view): nothing is drawn and no repaint asked. One across an edge is cut there, as a painter cuts.
void GraphWindowsTest::aStrokeBeyondAnEdgeDrawsNothingAndOneAcrossItIsCut() {
    QWidget window;
    auto* box = new PictureBox(&window, QSize(100, 80));
    box->SetCoordinates({0, 0, 99, 79});  // one unit a pixel
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    PaintCount count(box);
    struct Stroke {
        float x1, y1, x2, y2;
    };
    const Stroke beyond[] = {{10, -5, 90, -1},   {10, 80, 90, 2000},  {-50, 10, -1, 70},
                             {100, 10, 300, 70}, {-20, -20, -1, 200}, {120, -30, 500, -1}};
    for (const Stroke& s : beyond) box->Line(s.x1, s.y1, s.x2, s.y2, 15);
    QApplication::processEvents();
    QCOMPARE(count.paints, 0);
    QCOMPARE(pixelsOf(box->image(), PaletteRgb(15)), 0);

    const Stroke across[] = {{-10, -10, 50, 40}, {50, 40, 150, 60}, {20, 90, 30, -10}, {-5, 70, 99, 70}};
    QImage expected(100, 80, QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.setPen(QPen(QColor(QRgb(PaletteRgb(15))), 0));
    for (const Stroke& s : across) {
        painter.drawLine(QLine(QPointF(s.x1, s.y1).toPoint(), QPointF(s.x2, s.y2).toPoint()));
        box->Line(s.x1, s.y1, s.x2, s.y2, 15);
    }
    painter.end();
    QCOMPARE(box->image(), expected);
    QApplication::processEvents();
    QVERIFY(count.paints > 0);
}

// The screen's own picture of the window, read back after the samples' repaints: the drawing
// area shows the picture as it stands, its last row under the scale strip excepted.
void GraphWindowsTest::theScreenShowsEachNewSegmentAsThePictureHasIt() {
    Graph g;
    for (int c = 0; c < 3; ++c) {
        g.settingsCore.SetCurveEnabled(c, true);
        g.settingsCore.BindPicked(c, c);
    }
    g.trend.ShowGraph();
    g.views.refreshAll();
    QVERIFY(QTest::qWaitForWindowExposed(&g.window));
    PictureBox* gr = g.picture("picGr");
    const QRect shown(gr->mapTo(&g.window, QPoint(0, 0)), QSize(gr->width(), gr->height() - 1));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i) g.sample(100 + 97 * ((round * 7 + i) % 9));
        QApplication::processEvents();
        const QImage screen = g.window.screen()->grabWindow(g.window.winId()).toImage().copy(shown);
        QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
                 gr->image().copy(QRect(QPoint(0, 0), shown.size())).convertToFormat(QImage::Format_RGB32));
    }
    QVERIFY(pixelsOf(gr->image(), 0xFFFFFF) > 20);
}

// Near the bottom of the view the box goes above the pointer, in a scrolled view to its right:
// the screen shows all of it inside the picture.
void GraphWindowsTest::theCoordinateBoxStaysInThePicture() {
    Graph g;
    g.trend.ShowGraph();
    g.views.refreshAll();
    QTest::mouseClick(g.window.findChild<QCheckBox*>(QStringLiteral("chkViewXYBox")), Qt::LeftButton);
    PictureBox* gr = g.picture("picGr");
    auto* box = gr->findChild<QLabel*>(QStringLiteral("lbInd"));
    const int boxArea = box->width() * box->height();
    // The box's own colour, around the text: most of its area.
    const auto boxShown = [&] { return pixelsOf(shownPart(g.window, gr), 0x400040); };
    struct Case {
        const char* what;
        float x, y;
    };
    for (const Case& c : {Case{"upper half", 300, 700}, Case{"lower half", 300, 300},
                          Case{"near the bottom", 300, 20}, Case{"near the right edge", 990, 10}}) {
        movePointer(gr, gr->toPixels(c.x, c.y).toPoint());
        QVERIFY2(box->isVisible(), c.what);
        QVERIFY2(gr->rect().contains(box->geometry()), c.what);
        QVERIFY2(boxShown() > boxArea * 6 / 10,
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(c.what).arg(boxShown()).arg(boxArea)));
    }
    // Scrolled right: the box left of a pointer in the right half would leave by the left edge.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(g.window.findChild<QWidget*>(QStringLiteral("spX10"))
                              ->findChild<QToolButton*>(QStringLiteral("up")),
                          Qt::LeftButton);
    QCOMPARE(g.trend.picGr().coordinates().left, 2000.0f);
    movePointer(gr, gr->toPixels(2010, 400).toPoint());
    QVERIFY(gr->rect().contains(box->geometry()));
    QVERIFY(boxShown() > boxArea * 6 / 10);
}

// The pointer passing over the corner square hides the crosshair and leaves the coordinate box.
void GraphWindowsTest::theCornerSquareHidesOnlyTheCrosshair() {
    Graph g;
    g.trend.ShowGraph();
    g.views.refreshAll();
    QTest::mouseClick(g.window.findChild<QCheckBox*>(QStringLiteral("chkViewXYBox")), Qt::LeftButton);
    QTest::mouseClick(g.window.findChild<QCheckBox*>(QStringLiteral("chkEjes")), Qt::LeftButton);
    PictureBox* gr = g.picture("picGr");
    movePointer(gr, gr->toPixels(100, 600).toPoint());
    const int boxBefore = pixelsOf(shownPart(g.window, gr), 0x400040);
    QVERIFY(boxBefore > 0);
    QVERIFY(g.trend.controls.Line2.visible);

    auto* corner = g.window.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(corner);
    // Where the square shows: left of the horizontal strip, below the vertical one.
    const QPoint inside(5, corner->height() - 5);
    QCOMPARE(g.window.childAt(corner->mapTo(&g.window, inside)), corner);
    movePointer(corner, inside);
    QVERIFY(!g.trend.controls.Line2.visible);
    QVERIFY(!g.trend.controls.Line3.visible);
    QCOMPARE(pixelsOf(shownPart(g.window, gr), 0x400040), boxBefore);
    // The strips and the window's background hide both.
    movePointer(g.picture("picScaleH"), QPoint(100, 10));
    QCOMPARE(pixelsOf(shownPart(g.window, gr), 0x400040), 0);
}

// A zoom rectangle in a narrow view far from zero writes edges longer than the narrow range boxes:
// each shows the start of its number, as the operator reads it, also after being typed in.
void GraphWindowsTest::theRangeBoxesShowTheStartOfTheirNumbers() {
    Graph g;
    g.trend.ShowGraph();
    g.trend.Seteos();
    g.views.refreshAll();
    for (const auto& [name, text] : {std::pair{"txtX1", "100000"}, std::pair{"txtX2", "100001"}}) {
        auto* box = g.settingsWindow.findChild<QLineEdit*>(QLatin1String(name));
        box->setText(QLatin1String(text));
        Q_EMIT box->textEdited(box->text());
    }
    QTest::mouseClick(g.settingsWindow.findChild<QPushButton*>(QStringLiteral("cmdAceptarXY")),
                      Qt::LeftButton);
    PictureBox* gr = g.picture("picGr");
    const QPoint from = gr->toPixels(100000.2f, 600).toPoint(), to = gr->toPixels(100000.7f, 211).toPoint();
    QTest::mousePress(gr, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(gr, to);
    QTest::mouseRelease(gr, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    // The screen shows what a box holding only the number's first characters shows there.
    const auto showsItsStart = [&g](const char* name) {
        auto* box = g.settingsWindow.findChild<QLineEdit*>(QLatin1String(name));
        const QString text = box->text();
        if (box->fontMetrics().horizontalAdvance(text) < box->width() - 6)
            return QString();  // all of it shows
        const QString start = text.left(2);
        QLineEdit reference(start, &g.settingsWindow);
        reference.setGeometry(box->geometry());
        reference.setCursorPosition(0);
        const int width = 3 + box->fontMetrics().horizontalAdvance(start);
        const QRect left(0, 0, width, box->height());
        return box->grab().toImage().copy(left) == reference.grab().toImage().copy(left)
                   ? QString()
                   : QStringLiteral("the end of ") + text;
    };
    auto* x1 = g.settingsWindow.findChild<QLineEdit*>(QStringLiteral("txtX1"));
    QVERIFY2(x1->fontMetrics().horizontalAdvance(x1->text()) > x1->width(), qPrintable(x1->text()));
    for (const char* name : {"txtX1", "txtX2", "txtY1", "txtY2"}) {
        const QString fault = showsItsStart(name);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), fault)));
    }

    // Typed in, applied with Enter and left: the start again.
    g.settingsWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&g.settingsWindow));
    x1->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(x1, QStringLiteral("12.3456789"));
    QTest::keyClick(x1, Qt::Key_Return);
    g.settingsWindow.findChild<QLineEdit*>(QStringLiteral("txtX2"))->setFocus();
    QApplication::processEvents();
    QCOMPARE(x1->text(), QStringLiteral("12.3456789"));  // what was typed stays as typed
    QCOMPARE(g.data.viewX1, 12.3456789f);
    QVERIFY2(showsItsStart("txtX1").isEmpty(), qPrintable(showsItsStart("txtX1")));
}

QTEST_MAIN(GraphWindowsTest)
#include "graph_windows_test.moc"
