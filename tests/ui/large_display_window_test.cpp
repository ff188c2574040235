// The three large display windows over the application on the simulated clock: where they come
// up, their controls, the big digits fitting their label, and the user's choices reaching the core.
#include "ui/large_display_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "app/visor_app.h"
#include "app_over_fakes.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "ui/digits_label.h"
#include "ui/program_fonts.h"
#include "widget_checks.h"

using namespace visor;

namespace {

struct Harness : test::AppOverFakes {
    std::array<std::unique_ptr<LargeDisplayWindow>, LARGE_DISPLAY_COUNT> windows;

    Harness() {
        const QString names[] = {QStringLiteral("frmNG"), QStringLiteral("frmNG2"), QStringLiteral("frmNG3")};
        for (int n = 0; n < LARGE_DISPLAY_COUNT; ++n)
            windows[n] = std::make_unique<LargeDisplayWindow>(app.graphs.displays[n], names[n], views);
        app.Start();
        views.refreshAll();
    }

    // The menu item "Display grande n+1".
    LargeDisplayWindow& open(int n) {
        app.mainForm.DisplayGrande(n);
        views.refreshAll();
        return *windows[n];
    }
    void runUntil(long long ms) {
        loop.runUntil(ms);
        views.refreshAll();
    }
};

template <class W>
W* Must(QWidget& window, const char* name) {
    return test::FindWidget<W>(window, QLatin1String(name));
}

}  // namespace

class LargeDisplayWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Harness> h;

private slots:
    // As the program does before it builds a window.
    void initTestCase() { QVERIFY(RegisterProgramFonts()); }
    void init() { h = std::make_unique<Harness>(); }
    void cleanup() { h.reset(); }

    void eachMenuItemOpensItsOwnWindowAtItsPlace() {
        const QPoint places[] = {{117, 149}, {8, 197}, {8, 351}};
        const char* names[] = {"frmNG", "frmNG2", "frmNG3"};
        for (int n = 0; n < LARGE_DISPLAY_COUNT; ++n) QVERIFY(!h->windows[n]->isVisible());
        for (int n = 0; n < LARGE_DISPLAY_COUNT; ++n) {
            LargeDisplayWindow& w = h->open(n);
            QVERIFY(w.isVisible());
            QCOMPARE(w.objectName(), QLatin1String(names[n]));
            QCOMPARE(w.pos(), places[n]);
            QCOMPARE(w.size(), QSize(310, 127));
            QCOMPARE(w.windowTitle(), QString());
            QCOMPARE(w.windowModality(), Qt::NonModal);
        }
        // All three stay open together.
        for (int n = 0; n < LARGE_DISPLAY_COUNT; ++n) QVERIFY(h->windows[n]->isVisible());
    }

    void controlsSitAtTheirPlacesWithTheirTexts() {
        LargeDisplayWindow& w = h->open(0);
        struct Place {
            const char* name;
            QRect rect;
        };
        const Place places[] = {
            {"lbD", {0, 0, 309, 77}},      {"Label2", {0, 84, 33, 13}},    {"cbItem", {36, 80, 53, 21}},
            {"Label3", {116, 84, 37, 17}}, {"cbPanel", {156, 80, 53, 21}}, {"chkByte", {0, 104, 49, 17}},
            {"chkHex", {60, 104, 57, 17}},
        };
        for (const Place& p : places) {
            QWidget* control = Must<QWidget>(w, p.name);
            QVERIFY(control);
            QCOMPARE(control->geometry(), p.rect);
            QVERIFY2(w.rect().contains(control->geometry()), p.name);
        }
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("00000"));
        QCOMPARE(Must<QLabel>(w, "Label2")->text(), QStringLiteral("Item"));
        QCOMPARE(Must<QLabel>(w, "Label3")->text(), QStringLiteral("Panel"));
        QCOMPARE(Must<QCheckBox>(w, "chkByte")->text(), QStringLiteral("Byte"));
        QCOMPARE(Must<QCheckBox>(w, "chkHex")->text(), QStringLiteral("HEX"));
        auto* items = Must<QComboBox>(w, "cbItem");
        QCOMPARE(items->count(), 16);
        QCOMPARE(items->itemText(15), QStringLiteral("15"));
        QCOMPARE(items->currentIndex(), 0);
        QVERIFY(!items->isEditable());
        auto* panels = Must<QComboBox>(w, "cbPanel");
        QCOMPARE(panels->count(), 3);
        QCOMPARE(panels->itemText(2), QStringLiteral("2"));
        QCOMPARE(panels->currentIndex(), 0);
        QVERIFY(!panels->isEditable());
    }

    // The widest texts the big label can get, through the real path: the panel's reading, "HEX", a
    // tick.
    void everyCaptionFits() {
        LargeDisplayWindow& w = h->open(0);
        auto* big = Must<DigitsLabel>(w, "lbD");
        QCOMPARE(big->font().family(), QLatin1String(MONO_FAMILY));
        QStringList cut;
        // What the label really draws: the ink inside its border must be as large as the
        // text's own ink, or some of it was cut off.
        auto checkBig = [&] {
            const QString text = big->digits();
            QImage image(big->size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            big->render(&image);
            const QRect room = big->contentsRect();
            QRect drawn;
            for (int y = room.top(); y <= room.bottom(); ++y)
                for (int x = room.left(); x <= room.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) drawn |= QRect(x, y, 1, 1);
            const QRect whole = big->fontMetrics().tightBoundingRect(text);
            if (drawn.width() < whole.width() - 1 || drawn.height() < whole.height() - 1)
                cut << QStringLiteral("lbD \"%1\": %2x%3 of %4x%5 px drawn")
                           .arg(text)
                           .arg(drawn.width())
                           .arg(drawn.height())
                           .arg(whole.width())
                           .arg(whole.height());
        };
        checkBig();  // "00000"
        QCOMPARE(big->digits(), QStringLiteral("00000"));
        h->app.panelData[0][0] = 0xFF;
        h->app.panelData[0][1] = 0xFF;
        h->app.mainForm.view.RefreshSource(0);  // the panel shows them, as after an edit
        h->runUntil(333);
        QCOMPARE(big->digits(), QStringLiteral("65535"));
        checkBig();
        QTest::mouseClick(Must<QCheckBox>(w, "chkHex"), Qt::LeftButton);
        h->runUntil(666);
        QCOMPARE(big->digits(), QStringLiteral("FFFF h"));
        checkBig();

        for (const char* name : {"Label2", "Label3"}) {
            auto* l = Must<QLabel>(w, name);
            if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width()) cut << l->text();
        }
        for (auto* c : w.findChildren<QCheckBox*>()) {
            QStyleOptionButton opt;
            opt.initFrom(c);
            opt.text = c->text();
            const QRect contents = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
            if (c->fontMetrics().horizontalAdvance(c->text()) > contents.width()) cut << c->text();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void choicesReachTheCoreAndTheDigitsFollow() {
        LargeDisplayWindow& other = h->open(0);
        LargeDisplayWindow& w = h->open(1);
        h->app.panelData[2][1] = 0x34;
        h->app.panelData[2][2] = 0x12;
        h->app.mainForm.view.RefreshSource(2);
        auto* items = Must<QComboBox>(w, "cbItem");
        auto* panels = Must<QComboBox>(w, "cbPanel");
        QTest::keyClick(items, Qt::Key_Down);
        QTest::keyClick(panels, Qt::Key_Down);
        QTest::keyClick(panels, Qt::Key_Down);
        const LargeDisplayWindowControls& c = h->app.graphs.displays[1].controls;
        QCOMPARE(c.cbItem.listIndex, 1);
        QCOMPARE(c.cbPanel.listIndex, 2);
        h->runUntil(333);
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("4660"));

        QTest::mouseClick(Must<QCheckBox>(w, "chkByte"), Qt::LeftButton);
        QTest::mouseClick(Must<QCheckBox>(w, "chkHex"), Qt::LeftButton);
        QVERIFY(c.chkByte.checked);
        QVERIFY(c.chkHex.checked);
        h->runUntil(666);
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("34 h"));
        // The other windows keep their own choices.
        QCOMPARE(Must<QComboBox>(other, "cbPanel")->currentIndex(), 0);
        QCOMPARE(Must<DigitsLabel>(other, "lbD")->digits(), QStringLiteral("0"));
    }

    void closingForgetsTheChoicesAndReopeningStartsAfresh() {
        LargeDisplayWindow& w = h->open(2);
        h->app.panelData[0][0] = 9;
        h->app.mainForm.view.RefreshSource(0);
        QTest::keyClick(Must<QComboBox>(w, "cbItem"), Qt::Key_Down);
        QTest::mouseClick(Must<QCheckBox>(w, "chkHex"), Qt::LeftButton);
        h->runUntil(333);
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("0 h"));

        QVERIFY(!w.close());  // the window's close command goes to the core
        QVERIFY(!w.isVisible());
        QVERIFY(!h->app.graphs.displays[2].controls.window.exists);

        h->open(2);
        QVERIFY(w.isVisible());
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("00000"));
        QCOMPARE(Must<QComboBox>(w, "cbItem")->currentIndex(), 0);
        QVERIFY(!Must<QCheckBox>(w, "chkHex")->isChecked());
        h->runUntil(1000);
        QCOMPARE(Must<DigitsLabel>(w, "lbD")->digits(), QStringLiteral("9"));
    }
};

QTEST_MAIN(LargeDisplayWindowTest)
#include "large_display_window_test.moc"
