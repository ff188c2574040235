// The rule every window follows, checked once on a small window of its own: where and when it
// comes up, when it follows the core's moves, what its close command does, and that a refresh
// leaves its widgets alone while its state has not changed.
#include "ui/window_base.h"

#include <QPushButton>
#include <QtTest>

#include "forms/controls.h"
#include "platform/qt/view_refresh.h"
#include "ui/bind.h"
#include "ui/program_fonts.h"

using namespace visor;

namespace {

struct SampleControls {
    WindowState window{false, false, false, Rect{1500, 3000, 3000, 1500}};
    Button cmdOk{"OK"};
    Command ping{};
    int closeCommands = 0;
    bool operator==(const SampleControls&) const = default;
};

class SampleWindow : public WindowBase<QWidget, SampleControls> {
public:
    SampleWindow(SampleControls& state, ViewRefresh& views)
        : WindowBase(views, state, state.window, nullptr,
                     {.name = QStringLiteral("sample"), .flags = Qt::Dialog}),
          state_(state) {
        resize(200, 100);
        button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this, [this] { run([] {}); });
        onCommand(state.ping, [this] { ++pings; });
        startRefreshing();
    }
    QPushButton* button = nullptr;
    int widgetRefreshes = 0;
    int pings = 0;

private:
    void refreshWidgets() override {
        ++widgetRefreshes;
        Apply(button, state_.cmdOk);
    }
    void closeCommand() override {
        ++state_.closeCommands;
        state_.window.visible = false;
    }
    SampleControls& state_;
};

// A record with a caption, the title of its window.
struct TitledControls {
    std::string caption = "Ventana";
    WindowState window{false, true, false, Rect{0, 0, 4500, 1500}};
    bool operator==(const TitledControls&) const = default;
};

class TitledWindow : public WindowBase<QWidget, TitledControls> {
public:
    TitledWindow(TitledControls& state, ViewRefresh& views, const WindowSetup& setup)
        : WindowBase(views, state, state.window, nullptr, setup) {
        startRefreshing();
    }

private:
    void refreshWidgets() override {}
};

}  // namespace

class WindowBaseTest : public QObject {
    Q_OBJECT

private slots:
    void placementFollowsTheCoreAndKeepsTheUsersMove() {
        SampleControls state;
        ViewRefresh views;
        SampleWindow window(state, views);
        QVERIFY(!window.isVisible());  // hidden until the core shows it

        state.window.visible = true;
        views.refreshAll();
        QVERIFY(window.isVisible());
        QCOMPARE(window.pos(), QPoint(100, 200));  // twips / 15

        window.move(40, 50);  // the user moves it; the core did not: it stays
        views.refreshAll();
        QCOMPARE(window.pos(), QPoint(40, 50));

        state.window.rect.left = 3000;  // the core moves it
        views.refreshAll();
        QCOMPARE(window.pos(), QPoint(200, 200));

        window.move(40, 50);
        state.window.visible = false;
        views.refreshAll();
        QVERIFY(!window.isVisible());
        state.window.visible = true;  // coming up again: at the core's place
        views.refreshAll();
        QCOMPARE(window.pos(), QPoint(200, 200));
        QVERIFY(window.windowModality() == Qt::NonModal);
    }

    void closeCommandGoesToTheCore() {
        SampleControls state;
        state.window.visible = true;
        ViewRefresh views;
        SampleWindow window(state, views);
        QVERIFY(window.isVisible());
        QVERIFY(!window.close());  // never closes by itself
        QCOMPARE(state.closeCommands, 1);
        QVERIFY(!window.isVisible());  // the core hid it
    }

    void widgetsAreTouchedOnlyWhenTheStateChanged() {
        SampleControls state;
        state.window.visible = true;
        ViewRefresh views;
        SampleWindow window(state, views);
        const int atStart = window.widgetRefreshes;
        views.refreshAll();
        views.refreshAll();
        QCOMPARE(window.widgetRefreshes, atStart);

        state.cmdOk.caption = "Listo";
        views.refreshAll();
        QCOMPARE(window.widgetRefreshes, atStart + 1);
        QCOMPARE(window.button->text(), QStringLiteral("Listo"));

        // An event of the window itself refreshes it even when the core changed nothing.
        window.button->click();
        QCOMPARE(window.widgetRefreshes, atStart + 2);

        // Hidden, it is left alone, and it catches up as it comes up.
        state.window.visible = false;
        views.refreshAll();
        state.cmdOk.caption = "Otra vez";
        views.refreshAll();
        QCOMPARE(window.widgetRefreshes, atStart + 2);
        state.window.visible = true;
        views.refreshAll();
        QCOMPARE(window.widgetRefreshes, atStart + 3);
        QCOMPARE(window.button->text(), QStringLiteral("Otra vez"));
        QVERIFY(window.isVisible());
    }

    // Name, face, colours, size and title come from the setup and the core's state, and the title
    // follows the core's caption.
    void theBaseSetsTheWindowUpFromTheCoreState() {
        RegisterProgramFonts();
        TitledControls state;
        ViewRefresh views;
        TitledWindow classic(state, views, {.name = QStringLiteral("frmA"), .fontPixels = 10});
        QCOMPARE(classic.objectName(), QStringLiteral("frmA"));
        QCOMPARE(classic.windowTitle(), QStringLiteral("Ventana"));
        QCOMPARE(classic.size(), QSize(300, 100));
        QCOMPARE(classic.minimumSize(), classic.maximumSize());
        QCOMPARE(classic.font().family(), QString::fromLatin1(SANS_FAMILY));
        QCOMPARE(classic.font().pixelSize(), 10);
        const QImage picture = classic.grab().toImage();
        QCOMPARE(picture.pixelColor(150, 50), QColor(0xC0, 0xC0, 0xC0));

        state.caption = "Otra";
        views.refreshAll();
        QCOMPARE(classic.windowTitle(), QStringLiteral("Otra"));

        TitledWindow plain(
            state, views,
            {.name = QStringLiteral("frmB"), .colours = WindowColours::System, .fontPixels = 0});
        QCOMPARE(plain.font(), QApplication::font());
        QVERIFY(plain.grab().toImage().pixelColor(150, 50) != QColor(0xC0, 0xC0, 0xC0));
    }

    // A command is carried out once for the asks made since the last refresh, and only while its
    // window is open: an ask made while it is hidden lapses, and a count the core starts again
    // from nothing carries out nothing.
    void aCommandIsCarriedOutOncePerAskWhileTheWindowIsOpen() {
        SampleControls state;
        state.ping.Ask();  // asked before the window existed: not for it
        ViewRefresh views;
        SampleWindow window(state, views);
        views.refreshAll();
        QCOMPARE(window.pings, 0);

        state.window.visible = true;
        state.ping.Ask();  // asked as it comes up
        views.refreshAll();
        QCOMPARE(window.pings, 1);
        views.refreshAll();
        QCOMPARE(window.pings, 1);

        state.ping.Ask();
        state.ping.Ask();  // two asks before a refresh: the thing is done once
        views.refreshAll();
        QCOMPARE(window.pings, 2);

        state.window.visible = false;
        views.refreshAll();
        state.ping.Ask();
        views.refreshAll();
        state.window.visible = true;
        views.refreshAll();
        QCOMPARE(window.pings, 2);  // lapsed while hidden

        state.ping = Command{};  // a fresh record
        views.refreshAll();
        QCOMPARE(window.pings, 2);
        state.ping.Ask();
        views.refreshAll();
        QCOMPARE(window.pings, 3);
    }

    // "To the front" activates the open window; "raise" leaves the active window as it is.
    void toFrontActivatesTheWindowAndRaiseLeavesTheFocus() {
        SampleControls first, second;
        first.window.visible = second.window.visible = true;
        ViewRefresh views;
        SampleWindow a(first, views), b(second, views);
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &b);

        first.window.raise.Ask();
        views.refreshAll();
        QTest::qWait(20);
        QCOMPARE(QApplication::activeWindow(), &b);

        first.window.toFront.Ask();
        views.refreshAll();
        QTRY_COMPARE(QApplication::activeWindow(), &a);
    }

    // A window that comes up by itself (the error log with a new line) asks the desktop to leave
    // the focus where it is; the offscreen platform activates every window it shows, so the test
    // looks at what the window asks for.
    void aWindowThatComesUpWithoutFocusAsksNotToBeActivated() {
        SampleControls first, second;
        first.window.visible = second.window.visible = true;
        second.window.activateOnShow = false;
        ViewRefresh views;
        SampleWindow a(first, views), b(second, views);
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(b.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!a.testAttribute(Qt::WA_ShowWithoutActivating));
    }

    void aWindowDestroyedByARefreshIsNotRefreshedAgain() {
        ViewRefresh views;
        int calls = 0;
        int second = 0;
        views.add([&] {
            ++calls;
            views.remove(second);
        });
        second = views.add([&] { calls += 100; });
        views.refreshAll();
        views.refreshAll();
        QCOMPARE(calls, 2);
    }
};

QTEST_MAIN(WindowBaseTest)
#include "window_base_test.moc"
