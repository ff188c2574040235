// The trend graph window and its settings window over the core: what is drawn stays in the
// picture until cleared, the mouse reaches the navigation in the drawing's coordinates, and the
// settings window keeps its texts and switches while hidden.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
        PanelValues v;
        v.graphLinked = true;
        v.value.fill(value);
        trend.sourceRefreshed(0, v);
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

}  // namespace

class GraphWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void curvesAndScalesStayInThePictureUntilCleared();
    void aDraggedRectangleBecomesTheView();
    void settingsWindowHidesAndKeepsItsState();
    void exportarSitsInFreeRoomAndWritesTheSamples();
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

QTEST_MAIN(GraphWindowsTest)
#include "graph_windows_test.moc"
