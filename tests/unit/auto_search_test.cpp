// The controller search on the simulated clock: its window's buttons, the steps that slot 4 of the
// acquisition loop runs, and the line speed around them. Controllers answer only their own
// identifier and only at their own speed, as on a real line.
#include "link/auto_search.h"

#include <map>
#include <set>
#include <stdexcept>

#include "app_fixture.h"

namespace visor::test {
namespace {

const std::string HEADER = "ID      Baudios";

class AutoSearchTest : public AppFixture {
protected:
    AutoSearchTest() {
        app.Start();  // no settings file: port 2 at 4800, 8E2
        app.link.port.OpenPort();
        for (int p = 0; p < 3; ++p) {
            app.settings.panelStation[p] = static_cast<std::int16_t>(p + 1);
            app.settings.panelBase[p] =
                static_cast<std::int16_t>(16 * (p + 1));  // blocks 1..3; probes read 0
        }
        port.responder = [this](const std::vector<std::uint8_t>& request) -> std::optional<Reply> {
            const int speed = std::stoi(port.settingsText);
            const int id = request[0];
            frames.push_back({id, request[2], speed, loop.nowMs()});
            const int requestNo = ++requestsTo[id];
            if (stopWhenSearchEnds && !search().searchActive) app.link.acquisition.RequestStop();
            if (!speeds[id].count(speed)) return std::nullopt;
            if (!answeredRequests[id].empty() && !answeredRequests[id].count(requestNo)) return std::nullopt;
            return controller.answer(request);
        };
    }

    ControllerSearch& search() { return app.link.search; }

    // The window opened with the speeds k ticked and the search started after identifier `last`.
    void startSearch(std::initializer_list<int> ticked, int last) {
        search().Show();
        for (int k : ticked) search().TickSpeed(k, true);
        search().searchId = last;
        search().Continuar();  // "Bus&car"
    }

    // "Recibir" until the first request after the search stopped, or until `limitMs`.
    void runUntilSearchEnds(long long limitMs = 60000) {
        stopWhenSearchEnds = true;
        runUntil(limitMs);
        stopWhenSearchEnds = false;
    }
    void runFor(long long ms) { runUntil(loop.nowMs() + ms); }
    // "Recibir", then "Detener" at `stopAtMs` unless this run ended before.
    void runUntil(long long stopAtMs) {
        const int run = ++runs;
        loop.schedule(stopAtMs, [this, run] {
            if (run == runs) app.link.acquisition.RequestStop();
        });
        app.link.acquisition.RunAcquisition();
    }
    int runs = 0;

    struct Frame {
        int id, block, speed;
        long long atMs;
    };
    struct Probe {
        int id, speed;
        bool operator==(const Probe&) const = default;
    };
    // The search's requests (block 0; the panels read blocks 1..3), in order.
    std::vector<Probe> probes() const {
        std::vector<Probe> out;
        for (const auto& f : frames)
            if (f.block == 0) out.push_back({f.id, f.speed});
        return out;
    }
    std::vector<Frame> panelFrames() const {
        std::vector<Frame> out;
        for (const auto& f : frames)
            if (f.block != 0) out.push_back(f);
        return out;
    }
    // Two requests per probed speed.
    static std::vector<Probe> Twice(std::vector<Probe> each) {
        std::vector<Probe> out;
        for (const auto& p : each) out.insert(out.end(), {p, p});
        return out;
    }

    // The speeds each identifier answers at: the panels' controllers at the line's 4800.
    std::map<int, std::set<int>> speeds{{1, {4800}}, {2, {4800}}, {3, {4800}}};
    // When not empty: the only requests (counted per identifier from 1) an identifier answers.
    std::map<int, std::set<int>> answeredRequests;
    std::map<int, int> requestsTo;
    std::vector<Frame> frames;
    bool stopWhenSearchEnds = false;
};

TEST_F(AutoSearchTest, WindowComesUpCentredWithTheHeaderAndItsButtonsStartPauseAndRestart) {
    search().Show();
    const AutoSearchWindowControls& c = search().controls;
    EXPECT_TRUE(c.window.visible);
    EXPECT_FALSE(c.window.modal);
    EXPECT_EQ(c.window.rect, (Rect{12735, 5700, 3330, 2370}));  // centred on the 1920 x 1080 screen
    EXPECT_EQ(c.lstRta, std::vector<std::string>{HEADER});
    EXPECT_EQ(c.cmdContinuar.caption, "Bus&car");
    EXPECT_EQ(search().searchId, 0);
    EXPECT_FALSE(search().searchActive);
    search().controls.lstRta.push_back("5       9600");  // a find of earlier steps

    struct Step {
        const char* action;
        bool active;
        const char* caption;
        int searchId;
    };
    const Step steps[] = {
        {"Continuar", true, "&Detener", 0}, {"Continuar", false, "&Continuar", 0},
        {"Continuar", true, "&Detener", 0}, {"searchId 40", true, "&Detener", 40},
        {"Reiniciar", true, "&Detener", 0}, {"Continuar", false, "&Continuar", 0},
        {"Reiniciar", true, "&Detener", 0},
    };
    for (const Step& s : steps) {
        const std::string action = s.action;
        if (action == "Continuar") search().Continuar();
        if (action == "Reiniciar") search().Reiniciar();
        if (action == "searchId 40") search().searchId = 40;
        EXPECT_EQ(search().searchActive, s.active) << action;
        EXPECT_EQ(search().controls.cmdContinuar.caption, s.caption) << action;
        EXPECT_EQ(search().searchId, s.searchId) << action;
    }
    // "&Reiniciar" keeps the results; "Au&tobúsqueda" on the open window changes nothing.
    app.AutoSearch();
    EXPECT_EQ(search().controls.lstRta, (std::vector<std::string>{HEADER, "5       9600"}));
    EXPECT_TRUE(search().searchActive);
}

TEST_F(AutoSearchTest, NothingIsProbedWhileTheAcquisitionIsStopped) {
    startSearch({2}, 6);
    loop.runUntil(5000);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(search().searchId, 6);
}

// Identifier 7 answers at 4800 and 9600; the step for 6 finds nothing, the step for 7 probes every
// ticked speed, lists both, and the search stops with the line back at 4800.
TEST_F(AutoSearchTest, FindListsEverySpeedOfItsStepStopsAndContinuesWithTheNextIdentifier) {
    speeds[7] = {4800, 9600};
    startSearch({0, 1, 2, 3}, 5);
    runUntilSearchEnds();

    EXPECT_EQ(
        probes(),
        Twice({{6, 1200}, {6, 2400}, {6, 4800}, {6, 9600}, {7, 1200}, {7, 2400}, {7, 4800}, {7, 9600}}));
    const AutoSearchWindowControls& c = search().controls;
    EXPECT_EQ(c.lstRta, (std::vector<std::string>{HEADER, "7       4800", "7       9600"}));
    EXPECT_FALSE(search().searchActive);
    EXPECT_EQ(search().searchId, 7);
    EXPECT_EQ(c.cmdContinuar.caption, "&Continuar");
    EXPECT_EQ(c.lbId.caption, "7");
    EXPECT_EQ(c.lbBaud.caption, "9600");
    EXPECT_EQ(port.settingsText, "4800,e,8,2");
    EXPECT_EQ(app.link.frames.settings.baudRate, 4800);
    // Panels 2 and 3 before the step for 6, all three between the two steps, all at 4800.
    const auto panels = panelFrames();
    ASSERT_EQ(panels.size(), 5u);
    for (const auto& f : panels) EXPECT_EQ(f.speed, 4800) << "panel of " << f.id << " at " << f.atMs;
    EXPECT_GT(panels.back().atMs, frames[8].atMs);

    frames.clear();
    search().Continuar();
    runUntilSearchEnds(loop.nowMs() + 3000);
    ASSERT_FALSE(probes().empty());
    EXPECT_EQ(probes().front(), (Probe{8, 1200}));
}

TEST_F(AutoSearchTest, OnlyTheSecondOfTheTwoRequestsCounts) {
    struct Case {
        std::set<int> answered;
        bool found;
    };
    for (const Case& k : {Case{{2}, true}, Case{{1}, false}}) {
        SCOPED_TRACE(k.found ? "answers the second" : "answers the first");
        search().Salir();
        frames.clear();
        requestsTo.clear();
        speeds[7] = {4800};
        answeredRequests[7] = k.answered;
        startSearch({2}, 6);
        runUntilSearchEnds(loop.nowMs() + 1500);  // one step, then the panels
        EXPECT_EQ(probes(), Twice({{7, 4800}}));
        EXPECT_EQ(search().controls.lstRta.size(), k.found ? 2u : 1u);
        EXPECT_EQ(search().searchActive, !k.found);
    }
}

// After 255 the step probes identifier 0 and the search stops; the button then offers to go on.
TEST_F(AutoSearchTest, WrapsAfter255ToIdentifierZeroAndStops) {
    startSearch({3}, 254);
    runUntilSearchEnds();
    EXPECT_EQ(probes(), Twice({{255, 9600}, {0, 9600}}));
    EXPECT_FALSE(search().searchActive);
    EXPECT_EQ(search().searchId, 0);
    EXPECT_EQ(search().controls.lbId.caption, "0");
    EXPECT_EQ(search().controls.cmdContinuar.caption, "&Continuar");
    EXPECT_EQ(port.settingsText, "4800,e,8,2");

    runFor(3000);
    EXPECT_EQ(probes().size(), 4u);
    search().Continuar();  // on again from identifier 1
    runFor(1000);
    ASSERT_EQ(probes().size(), 6u);
    EXPECT_EQ(probes()[4], (Probe{1, 9600}));
}

// No speed ticked: the steps only count through the identifiers; nothing is sent and the line is
// never reopened.
TEST_F(AutoSearchTest, NoSpeedTickedSendsNothingAndStopsAfterTheWrap) {
    for (int p = 0; p < 3; ++p) app.mainForm.SetPanelEnabled(p, false);
    startSearch({}, 0);
    const auto callsBefore = port.calls.size();
    runFor(1000);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(port.calls.size(), callsBefore);
    EXPECT_FALSE(search().searchActive);
    EXPECT_EQ(search().searchId, 0);
    EXPECT_EQ(search().controls.lbId.caption, "0");
}

// Four speeds and nobody answering: the step costs eight reply timeouts and nothing more, and the
// panels keep their turns on either side of it.
TEST_F(AutoSearchTest, StepWithFourSpeedsAndNoControllerCostsEightTimeouts) {
    app.link.frames.settings.timeoutExtraMs = 100;  // 400 ms timeouts
    startSearch({0, 1, 2, 3}, 99);
    runFor(2 * (3 * 240 + 8 * 400) - 1);
    struct Expected {
        int id, block;
        long long atMs;
    };
    std::vector<Expected> expected{{2, 2, 0}, {3, 3, 240}};
    for (int i = 0; i < 8; ++i) expected.push_back({100, 0, 480 + 400 * i});
    expected.insert(expected.end(), {{1, 1, 3680}, {2, 2, 3920}, {3, 3, 4160}});
    for (int i = 0; i < 8; ++i) expected.push_back({101, 0, 4400 + 400 * i});
    expected.push_back({1, 1, 7600});
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].id, expected[i].id) << i;
        EXPECT_EQ(frames[i].block, expected[i].block) << i;
        EXPECT_EQ(frames[i].atMs, expected[i].atMs) << i;
    }
}

// Without visor.ini the stored speed is 0; the line goes back to the speed it had before the step:
// the one chosen in the dialog before the search, or the one chosen in the dialog during the step.
TEST_F(AutoSearchTest, LineGoesBackToTheSpeedInForceBeforeTheStep) {
    ASSERT_EQ(app.settings.baudRate, 0);
    struct Case {
        const char* name;
        int chosenDuringStep;  // opBaudios element, -1: none
        int speedAfter;
    };
    for (const Case& k : {Case{"chosen before", -1, 2400}, Case{"chosen during the step", 3, 9600}}) {
        SCOPED_TRACE(k.name);
        search().Salir();
        frames.clear();
        app.link.port.OptionClicked_opBaudios(1);  // 2400, "&Aceptar"
        app.link.port.Aceptar();
        speeds = {{1, {2400, 9600}}, {2, {2400, 9600}}, {3, {2400, 9600}}};
        startSearch({0, 2}, 49);
        if (k.chosenDuringStep >= 0) {
            // "&Seteos" while the second request at 1200 waits for its reply: a choice, then
            // "&Aceptar", which reopens the line at once.
            const long long secondRequest = loop.nowMs() + 2 * 240 + 300;
            loop.schedule(secondRequest + 10, [this] { app.link.port.ShowSettingsDialog(); });
            loop.schedule(secondRequest + 20,
                          [this, k] { app.link.port.OptionClicked_opBaudios(k.chosenDuringStep); });
            loop.schedule(secondRequest + 30, [this] { app.link.port.Aceptar(); });
        }
        runFor(2 * 240 + 4 * 300 + 3 * 240 - 1);  // panels 2 and 3, the step, three panels
        EXPECT_EQ(probes(), Twice({{50, 1200}, {50, 4800}}));
        EXPECT_EQ(app.link.frames.settings.baudRate, k.speedAfter);
        EXPECT_EQ(port.settingsText, std::to_string(k.speedAfter) + ",e,8,2");
        const auto panels = panelFrames();
        ASSERT_EQ(panels.size(), 5u);
        for (std::size_t i = 2; i < panels.size(); ++i) EXPECT_EQ(panels[i].speed, k.speedAfter) << i;
        EXPECT_TRUE(app.link.errorLog.controls.List1.empty());
    }
}

// However the window is closed, the search ends with it and its results go: later turns send
// only the panels' requests, and the next opening starts afresh.
TEST_F(AutoSearchTest, ClosingTheWindowEndsTheSearchAndDropsItsResults) {
    for (const char* how : {"Salir", "window command"}) {
        SCOPED_TRACE(how);
        frames.clear();
        speeds[7] = {4800};
        startSearch({2}, 6);
        runUntilSearchEnds();
        ASSERT_EQ(search().controls.lstRta.size(), 2u);
        search().Continuar();
        if (std::string(how) == "Salir")
            search().Salir();
        else
            search().WindowClosed();
        EXPECT_FALSE(search().searchActive);
        EXPECT_FALSE(search().controls.window.exists);
        EXPECT_FALSE(search().controls.window.visible);
        const auto probesBefore = probes().size();
        runFor(3000);
        EXPECT_EQ(probes().size(), probesBefore);

        app.AutoSearch();
        EXPECT_EQ(search().controls.lstRta, std::vector<std::string>{HEADER});
        EXPECT_EQ(search().controls, [this] {
            AutoSearchWindowControls fresh;
            fresh.window = search().controls.window;
            fresh.lstRta = {HEADER};
            return fresh;
        }());
        EXPECT_EQ(search().searchId, 0);
        search().Salir();
    }
}

// Closed while a probe waits for its reply: that request is the step's last, a reply to it lists
// nothing, and the line goes back to its speed.
TEST_F(AutoSearchTest, ClosingDuringAStepEndsItsProbes) {
    speeds[7] = {1200, 2400, 4800, 9600};
    startSearch({0, 1, 2, 3}, 6);
    loop.schedule(2 * 240 + 20, [this] { search().WindowClosed(); });
    runFor(2000);
    EXPECT_EQ(probes(), (std::vector<Probe>{{7, 1200}}));
    EXPECT_FALSE(search().searchActive);
    EXPECT_TRUE(search().controls.lstRta.empty());
    EXPECT_EQ(port.settingsText, "4800,e,8,2");
    for (const auto& f : panelFrames()) EXPECT_EQ(f.speed, 4800);
}

// A failure inside the step (the loop logs it and goes on) still puts the line back.
TEST_F(AutoSearchTest, FailureInsideAStepPutsTheLineBack) {
    struct FailingExchange : ExchangeServices {
        explicit FailingExchange(ExchangeServices& real) : real_(real) {}
        FrameBuffer& frame() override { return real_.frame(); }
        void SendFrame() override { real_.SendFrame(); }
        bool ReceiveFrame() override { throw std::runtime_error("el puerto falló"); }
        bool ReadBlock() override { return real_.ReadBlock(); }
        int currentSlot() const override { return SLOT_SEARCH; }
        ExchangeServices& real_;
    } failing(app.link.acquisition);
    startSearch({0}, 6);
    EXPECT_THROW(search().SearchStep(failing), std::runtime_error);
    EXPECT_EQ(probes(), (std::vector<Probe>{{7, 1200}}));
    EXPECT_EQ(port.settingsText, "4800,e,8,2");
    EXPECT_EQ(app.link.frames.settings.baudRate, 4800);
}

}  // namespace
}  // namespace visor::test
