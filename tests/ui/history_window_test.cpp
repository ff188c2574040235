// The window "Registro" offscreen over real files: what it draws (a failed read is a gap in the
// pixels, a spike of one sample among a million rows shows in 448 columns), a file that grows is
// followed and one that goes is told, bad files are told in the status line, the export writes
// the visible range as CSV that Python reads and the picture as PNG, and the choice of curves and
// the view come back with the file.
#include "ui/history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "csv_reader.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "graphs/graph_settings.h"
#include "record/record_csv.h"
#include "temp_dir.h"
#include "ui/picture_box.h"
#include "ui/program_fonts.h"
#include "ui/up_down_button.h"

using namespace visor;

namespace {

constexpr long long NOON_UTC = 1797940800000LL;  // 2026-12-22 12:00:00 UTC
const QRgb CURVE0 = PaletteRgb(CurveColour(0));

// A good reading of a panel at address 0 whose first byte is `first`.
PanelReading Panel(int first) {
    PanelReading p;
    p.bytes[0] = first;
    p.values = ShownValues(p.bytes, p.format);
    return p;
}

PanelReading Failed() {
    PanelReading p;
    p.failure = ReadFailure::NoAnswer;
    return p;
}

// Rows 1 s apart from noon, address 0 holding values[i]; a negative value is a failed read.
std::string Recording(const std::vector<int>& values, long long startMs = NOON_UTC) {
    std::string text = std::string(CSV_BYTE_ORDER_MARK) + HeaderLine(Panel(0));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const LocalTime t = ToLocalTime(startMs + static_cast<long long>(i) * 1000, 60);
        text += ReadLine(t, values[i] < 0 ? Failed() : Panel(values[i]));
    }
    return text;
}

void Write(const std::string& path, const std::string& text, bool append = false) {
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << text;
}

// A file last written a minute ago: no longer being written.
void Age(const std::string& path) {
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

struct Harness {
    std::string folder = test::MakeTempDirectory("visor-history-ui-");
    ViewRefresh views;
    test::FakeEventLoop loop;
    test::FakeDesktop desktop;
    HistoryForm form{loop, desktop, folder + "/visor-history.ini"};
    HistoryWindow window{form, views};
    ~Harness() { std::filesystem::remove_all(folder); }

    void open(const std::vector<std::string>& paths) {
        form.Open(paths);
        while (form.reading()) form.Tick();
        views.refreshAll();
    }
    // Only curve 0, on address 0.
    void onlyFirstCurve() {
        form.SetCurve(0, 1);
        for (int i = 1; i < HISTORY_CURVE_COUNT; ++i) form.SetCurve(i, 0);
        views.refreshAll();
    }
    PictureBox* picture() const { return window.drawingArea(); }
    QPoint at(double timeMs, float value) const {
        return picture()->toPixels(static_cast<float>(timeMs - form.view().from), value).toPoint();
    }
    QString status() const { return window.findChild<QLabel*>(QStringLiteral("lbEstado"))->text(); }
};

bool ColourNear(const QImage& image, QPoint p, QRgb colour, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
        if ((image.pixel(p.x(), p.y() + dy) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void aFailedReadIsAGapOnScreen();
    void aSpikeOfOneSampleShowsAmongAMillionRows();
    void aGrowingFileIsFollowedAndAVanishedOneTold();
    void badFilesAreToldInTheStatusLine();
    void exportWritesTheVisibleRangeAndThePicture();
    void theCurvesAndTheViewComeBackWithTheFile();
    void severalDaysAreOneCurveDatedOnTheAxis();
    void cancelKeepsWhatWasRead();
    void theFramesOfTheGraphMoveTheView();
    void aFileOfSeveralGigabytesIsShownAsFarAsTheLimit();
};

void HistoryWindowTest::aFailedReadIsAGapOnScreen() {
    Harness h;
    std::vector<int> values(101, 100);
    values[50] = -1;
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording(values));
    h.open({path});
    h.onlyFirstCurve();
    const QImage& image = h.picture()->image();
    // The curve on both sides of the failed read, nothing over it.
    for (int s : {40, 48, 52, 60})
        QVERIFY2(ColourNear(image, h.at(NOON_UTC + s * 1000.0, 100), CURVE0, 1),
                 qPrintable(QString::number(s)));
    const QPoint gap = h.at(NOON_UTC + 50 * 1000.0, 100);
    for (int dx = -2; dx <= 2; ++dx) QVERIFY(!ColourNear(image, gap + QPoint(dx, 0), CURVE0, 1));
    // And its mark at the bottom edge.
    int marks = 0;
    for (int y = image.height() - 12; y < image.height(); ++y)
        marks += (image.pixel(gap.x(), y) & 0xFFFFFF) == (PaletteRgb(4) & 0xFFFFFF);
    QVERIFY(marks > 0);
}

void HistoryWindowTest::aSpikeOfOneSampleShowsAmongAMillionRows() {
    Harness h;
    HistoryStore store;
    HistorySegment s;
    s.panel = s.controller = 1;
    s.channels = {store.channel({1, 1, false, 0}, "")};
    s.values.resize(1);
    s.gaps.resize(1);
    s.signedColumn = {false};
    constexpr std::size_t ROWS = 1000000, SPIKE = 654321;
    for (std::size_t i = 0; i < ROWS; ++i) {
        s.times.push_back(NOON_UTC + static_cast<long long>(i) * 86);
        s.values[0].push_back(i == SPIKE ? 250 : 10);
    }
    store.segments().push_back(std::move(s));
    h.form.ShowStore(std::move(store), "un día");
    h.onlyFirstCurve();
    const QImage& image = h.picture()->image();
    QCOMPARE(HISTORY_COLUMNS, 449);
    // Above the line of the others, the spike alone, at its time.
    const int top = h.at(NOON_UTC, 245).y(), above = h.at(NOON_UTC, 100).y();
    QSet<int> columns;
    for (int y = top; y < above; ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (CURVE0 & 0xFFFFFF)) columns.insert(x);
    QVERIFY(!columns.isEmpty());
    const int expected = h.at(NOON_UTC + SPIKE * 86.0, 250).x();
    for (int x : columns) QVERIFY2(std::abs(x - expected) <= 2, qPrintable(QString::number(x)));
}

void HistoryWindowTest::aGrowingFileIsFollowedAndAVanishedOneTold() {
    Harness h;
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    h.open({path});
    QVERIFY(h.form.following());
    QCOMPARE(h.form.store().rowCount(), std::size_t{10});
    const double widthBefore = h.form.view().to - h.form.view().from;
    // Ten more rows, a second apart, as the recording appends them.
    std::string more;
    for (int i = 10; i < 20; ++i) more += ReadLine(ToLocalTime(NOON_UTC + i * 1000, 60), Panel(5));
    Write(path, more, true);
    h.form.Tick();
    h.views.refreshAll();
    QCOMPARE(h.form.store().rowCount(), std::size_t{20});
    // "Autodesp.": the newest end in view, the width kept.
    QVERIFY(h.form.view().to >= NOON_UTC + 19000.0);
    QCOMPARE(h.form.view().to - h.form.view().from, widthBefore);
    QVERIFY(ColourNear(h.picture()->image(), h.at(NOON_UTC + 19000.0, 5), CURVE0, 2));
    std::filesystem::remove(path);
    h.form.Tick();
    h.views.refreshAll();
    QVERIFY2(h.status().contains(QStringLiteral("ya no está")), qPrintable(h.status()));
    QVERIFY(!h.form.following());
    QCOMPARE(h.form.store().rowCount(), std::size_t{20});
}

void HistoryWindowTest::badFilesAreToldInTheStatusLine() {
    const std::string good = Recording({1, 2, 3});
    const struct {
        const char* what;
        std::string text;
        const char* message;
        std::size_t rows;
    } cases[] = {
        {"not a recording", "[Visor]\r\nPuerto=1\r\n", "no es un registro de Visor", 0},
        {"a damaged row",
         good + "2026-12-22T13:00:09.000+01:00;1;1;0;válida;x;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0\r\n",
         "filas dañadas", 3},
        {"a torn last line", good + good.substr(good.size() - 40, 25), "está cortada", 3},
        {"the wrong columns", good + "2026-12-22T13:00:09.000+01:00;1;1;0;válida;1;2\r\n",
         "no tienen las columnas de su cabecera", 3},
        {"an empty file", "", "está vacío", 0},
    };
    for (const auto& c : cases) {
        Harness h;
        const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
        Write(path, c.text);
        Age(path);
        h.open({path});
        QVERIFY2(h.status().contains(QString::fromUtf8(c.message)),
                 qPrintable(QString(c.what) + ": " + h.status()));
        QVERIFY(h.form.controls.statusProblem);
        QCOMPARE(h.form.store().rowCount(), c.rows);
        // Nothing is ever written to the file.
        std::ifstream in(path, std::ios::binary);
        QCOMPARE(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.text);
    }
    // A file that does not exist.
    Harness h;
    h.open({h.folder + "/nada.csv"});
    QVERIFY(h.status().contains(QStringLiteral("no existe")));
}

void HistoryWindowTest::exportWritesTheVisibleRangeAndThePicture() {
    Harness h;
    std::vector<int> values;
    for (int i = 0; i < 60; ++i) values.push_back(i == 30 ? -1 : i);
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording(values));
    h.open({path});
    HistoryView v = h.form.view();
    v.from = NOON_UTC + 20000;
    v.to = NOON_UTC + 40000;
    h.form.SetView(v);
    // The recording itself is refused as the export's name.
    h.desktop.fileAnswers.push_back(path);
    h.form.Exportar();
    QCOMPARE(h.desktop.messages.size(), std::size_t{1});
    const std::string target = h.folder + "/vista";
    h.desktop.fileAnswers.push_back(target);
    h.form.Exportar();
    h.views.refreshAll();
    const test::CsvRead csv = test::ReadCsvWithPython(target + ".csv");
    QVERIFY2(csv.ok, csv.error.c_str());
    QVERIFY(csv.byteOrderMark);
    QCOMPARE(csv.rows.size(), std::size_t{1 + 21});
    QCOMPARE(csv.rows[0][0], std::string("Fecha y hora"));
    QCOMPARE(csv.rows[0].size(), std::size_t{21});
    QCOMPARE(csv.rows[1][0], std::string("2026-12-22T13:00:20.000+01:00"));
    QCOMPARE(csv.rows[1][5], std::string("20"));
    QCOMPARE(csv.rows[11][4], std::string(READ_FAILED));
    QCOMPARE(csv.rows[21][5], std::string("40"));
    QImage png(QString::fromStdString(target + ".png"));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), h.window.picture().size());
}

void HistoryWindowTest::theCurvesAndTheViewComeBackWithTheFile() {
    const std::string folder = test::MakeTempDirectory("visor-history-kept-");
    const std::string path = folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording({1, 2, 3, 4, 5, 6}));
    HistoryView zoomed;
    {
        ViewRefresh views;
        test::FakeEventLoop loop;
        test::FakeDesktop desktop;
        HistoryForm form(loop, desktop, folder + "/visor-history.ini");
        form.Open({path});
        while (form.reading()) form.Tick();
        form.SetCurve(0, 6);  // address 4
        form.SetCurve(3, 0);
        form.PictureMouseDown(1, 1000, 5);
        form.PictureMouseUp(1, 3000, 1);
        zoomed = form.view();
        QCOMPARE(zoomed.from, form.store().firstTime() - (5000 * 0.01) + 1000);
        form.Close();
    }
    ViewRefresh views;
    test::FakeEventLoop loop;
    test::FakeDesktop desktop;
    HistoryForm form(loop, desktop, folder + "/visor-history.ini");
    form.Open({path});
    while (form.reading()) form.Tick();
    QCOMPARE(form.curveChannel(0), 5);
    QCOMPARE(form.curveChannel(3), -1);
    QCOMPARE(form.curveChannel(1), 1);
    QCOMPARE(form.view(), zoomed);
    QCOMPARE(form.controls.cboCurva[0].listIndex, 6);
    std::filesystem::remove_all(folder);
}

void HistoryWindowTest::severalDaysAreOneCurveDatedOnTheAxis() {
    Harness h;
    // Two files of a day each, picked in any order: one curve over both, in time order.
    const std::string first = h.folder + "/visor-20261222-130000-panel1.csv";
    const std::string second = h.folder + "/visor-20261223-130000-panel1.csv";
    Write(first, Recording({1, 2, 3}));
    Write(second, Recording({7, 8, 9}, NOON_UTC + 86400000LL));
    h.open({second, first});
    QCOMPARE(h.form.store().channels().size(), std::size_t{16});
    QCOMPARE(h.form.store().rowCount(), std::size_t{6});
    QCOMPARE(h.form.store().firstTime(), NOON_UTC);
    QCOMPARE(h.form.store().lastTime(), NOON_UTC + 86400000LL + 2000);
    h.onlyFirstCurve();
    QVERIFY(ColourNear(h.picture()->image(), h.at(NOON_UTC + 1000.0, 2), CURVE0, 2));
    QVERIFY(ColourNear(h.picture()->image(), h.at(NOON_UTC + 86401000.0, 8), CURVE0, 2));
    QVERIFY(h.form.controls.caption.find("y 1 más") != std::string::npos);
    // The pointer reads the date and the time of the nearest read of the second day.
    h.form.PictureMouseMove(static_cast<float>(NOON_UTC + 86401000.0 - h.form.view().from), 8);
    QVERIFY2(
        h.form.controls.lbXY.caption == "23/12/2026 13:00:01\r\nP1 C0 0 = 8",
        QString::fromStdString(h.form.controls.lbXY.caption).replace("\r\n", " / ").toUtf8().constData());
}

void HistoryWindowTest::cancelKeepsWhatWasRead() {
    Harness h;
    // More than one step of reading.
    std::vector<int> values(120000, 7);
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording(values));
    QVERIFY(std::filesystem::file_size(path) > HISTORY_READ_STEP_BYTES);
    h.form.Open({path});
    h.form.Tick();
    h.views.refreshAll();
    QVERIFY(h.form.reading());
    QVERIFY(h.form.controls.prgLectura.visible);
    QVERIFY(h.form.controls.prgLectura.value > 0 && h.form.controls.prgLectura.value < 100);
    auto* cancel = h.window.findChild<QPushButton*>(QStringLiteral("cmdCancelar"));
    QVERIFY(cancel);
    QVERIFY(!cancel->isHidden());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!h.form.reading());
    QVERIFY(!h.form.following());
    QVERIFY(cancel->isHidden());
    QVERIFY(h.form.store().rowCount() > 0 && h.form.store().rowCount() < values.size());
    QVERIFY2(h.status().startsWith(QStringLiteral("Lectura cancelada")), qPrintable(h.status()));
}

// The graph's Y and X frames below the picture: the spin buttons scroll and scale the view, GOTO
// sets its bottom edge, "Ir a" centres it on a time ("Atrás" goes back), and "Ver ejes" hides
// the crosshair.
void HistoryWindowTest::theFramesOfTheGraphMoveTheView() {
    Harness h;
    std::vector<int> values(61);
    for (int i = 0; i < 61; ++i) values[static_cast<std::size_t>(i)] = i * 10;
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    Write(path, Recording(values));
    h.open({path});
    const HistoryView start = h.form.view();
    const double span = start.to - start.from, middle = (start.from + start.to) / 2;
    const auto arrow = [&](const char* name, bool up) {
        auto* spin = h.window.findChild<UpDownButton*>(QString::fromLatin1(name));
        QVERIFY2(spin, name);
        QTest::mouseClick(up ? spin->upButton() : spin->downButton(), Qt::LeftButton);
        h.views.refreshAll();
    };
    // Y: up by 100, then by 1000 and back, then narrowed by 10 at each edge.
    arrow("spY10", true);
    QCOMPARE(h.form.view().top, start.top + 100);
    QCOMPARE(h.form.view().bottom, start.bottom + 100);
    arrow("spY100", true);
    arrow("spY100", false);
    arrow("spY10", false);
    QCOMPARE(h.form.view(), start);
    arrow("spYScale", true);
    QCOMPARE(h.form.view().top, start.top - 10);
    QCOMPARE(h.form.view().bottom, start.bottom + 10);
    arrow("spYScale", false);
    // X: twice as wide about the middle and back, then a tenth later.
    arrow("spXScale", true);
    QCOMPARE(h.form.view().to - h.form.view().from, 2 * span);
    QCOMPARE((h.form.view().from + h.form.view().to) / 2, middle);
    arrow("spXScale", false);
    QCOMPARE(h.form.view(), start);
    arrow("spX1", true);
    QCOMPARE(h.form.view().from, start.from + span / 10);
    arrow("spX1", false);
    // Nothing of this is a view to go back to.
    QVERIFY(!h.form.controls.cmdZoomBack.enabled);

    // GOTO: the bottom edge at 50, the height kept; the curve drawn where its values now fall.
    auto* gotoBox = h.window.findChild<QLineEdit*>(QStringLiteral("txtGoto"));
    QVERIFY(gotoBox);
    gotoBox->selectAll();
    QTest::keyClicks(gotoBox, QStringLiteral("50"));
    QTest::keyClick(gotoBox, Qt::Key_Return);
    h.views.refreshAll();
    QCOMPARE(h.form.view().bottom, 50.0f);
    QCOMPARE(h.form.view().top - h.form.view().bottom, start.top - start.bottom);
    h.onlyFirstCurve();
    QVERIFY(ColourNear(h.picture()->image(), h.at(NOON_UTC + 40000.0, 400), CURVE0, 2));

    // "Ir a" 13:00:10 local, noon and ten seconds UTC: the view's middle, the width kept.
    auto* timeBox = h.window.findChild<QLineEdit*>(QStringLiteral("txtIrA"));
    QVERIFY(timeBox);
    QTest::keyClicks(timeBox, QStringLiteral("13:00:10"));
    QTest::keyClick(timeBox, Qt::Key_Return);
    h.views.refreshAll();
    QCOMPARE((h.form.view().from + h.form.view().to) / 2, NOON_UTC + 10000.0);
    QCOMPARE(h.form.view().to - h.form.view().from, span);
    QVERIFY(h.form.controls.cmdZoomBack.enabled);
    const HistoryView there = h.form.view();
    // A text that is no time says so, and the view stays.
    timeBox->clear();
    QTest::keyClicks(timeBox, QStringLiteral("25:00"));
    QTest::keyClick(timeBox, Qt::Key_Return);
    h.views.refreshAll();
    QCOMPARE(h.form.view(), there);
    QVERIFY2(h.status().contains(QStringLiteral("no es una hora")), qPrintable(h.status()));
    QVERIFY(h.form.controls.statusProblem);
    h.form.ZoomBack();
    QCOMPARE(h.form.view().from, start.from);

    // "Ver ejes": the crosshair follows the pointer only while it is ticked.
    h.form.PictureMouseMove(1000, 100);
    QVERIFY(h.form.controls.Line2.visible && h.form.controls.Line3.visible);
    auto* axes = h.window.findChild<QCheckBox*>(QStringLiteral("chkEjes"));
    QVERIFY(axes && axes->isChecked());
    QTest::mouseClick(axes, Qt::LeftButton, {}, QPoint(5, axes->height() / 2));
    QVERIFY(!h.form.controls.chkEjes.checked);
    QVERIFY(!h.form.controls.Line2.visible && !h.form.controls.Line3.visible);
    h.form.PictureMouseMove(2000, 200);
    QVERIFY(!h.form.controls.Line2.visible && !h.form.controls.Line3.visible);
    QVERIFY(h.form.controls.lbInd.visible);
}

// A file of several gigabytes (here a sparse one of 3 GB, its first rows real): its first 2 GB
// are read, the window says so, and the file is left as it was.
void HistoryWindowTest::aFileOfSeveralGigabytesIsShownAsFarAsTheLimit() {
    Harness h;
    const std::string path = h.folder + "/visor-20261222-130000-panel1.csv";
    const std::string text = Recording({1, 2, 3});
    Write(path, text);
    constexpr std::uintmax_t SIZE = 3ULL << 30;
    std::filesystem::resize_file(path, SIZE);
    Age(path);
    h.open({path});
    QVERIFY2(h.status().contains(QStringLiteral("ocupa 3072 MB: se muestran sus primeros 2048 MB")),
             qPrintable(h.status()));
    QVERIFY(h.form.controls.statusProblem);
    QCOMPARE(h.form.store().rowCount(), std::size_t{3});
    QCOMPARE(std::filesystem::file_size(path), SIZE);
    std::ifstream in(path, std::ios::binary);
    std::string start(text.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    QCOMPARE(start, text);
}

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
