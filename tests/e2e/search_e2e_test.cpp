// The controller search through the real serial port: a VisorApp on QtSerialPort and QtEventLoop,
// a pseudo-terminal, and the simulated controller answering identifier 7 at 4800 bit/s only. The
// search starts just before 7; the panels read controller 7 at the line's 4800 between steps.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "forwarding_port.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "qt_app.h"

namespace visor::test {
namespace {

// Records every request with the line settings it went out at.
class SpeedRecordingPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    PortStatus setSettings(const std::string& t) override {
        line = t;
        return inner_.setSettings(t);
    }
    PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        sent.push_back({bytes[0], bytes[2], line});
        if (onWrite) onWrite();
        return inner_.write(bytes);
    }

    struct Sent {
        int id, block;
        std::string line;
    };
    std::vector<Sent> sent;
    std::string line;
    std::function<void()> onWrite;
};

// Panel exchanges, by their blocks 1..3 (the search reads block 0), valid or not.
struct PanelReads {
    void blockExchanged(int source, bool valid) {
        if (source < PANEL_COUNT) results.push_back(valid);
    }
    std::vector<bool> results;
    Connection exchanges;
};

class SearchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        sim = std::make_unique<Plcsim>(std::vector<std::string>{"--plc", "7@4800"});
        ASSERT_FALSE(sim->path().empty());
        setenv("VISOR_COM1", sim->path().c_str(), 1);
        char pattern[] = "/tmp/visor-e2e-XXXXXX";
        directory = mkdtemp(pattern);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();  // no settings file: 4800, 8E2
        for (int p = 0; p < PANEL_COUNT; ++p) {
            app->settings.panelStation[p] = 7;
            app->mainForm.addressing.SetAddressText(p, std::to_string(16 * (p + 1)));
        }
        // The longest reply timeout, so that a loaded machine never turns a late answer into a miss.
        app->link.frames.settings.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        panelReads.exchanges = app->link.acquisition.blockExchanged.connect(
            [this](int s, bool valid) { panelReads.blockExchanged(s, valid); });
    }
    void TearDown() override {
        panelReads.exchanges.disconnect();
        app.reset();
        std::filesystem::remove_all(directory);
    }

    // The window with the speeds k ticked, the search started so that its first step probes 7.
    void startSearch(std::initializer_list<int> ticked) {
        ControllerSearch& search = app->link.search;
        app->AutoSearch();
        for (int k : ticked) search.TickSpeed(k, true);
        search.searchId = 6;
        search.Continuar();  // "Bus&car"
    }

    // "Recibir" until a panel's request goes out after the step for 7 ended, then "Detener".
    void receiveUntilAfterTheStep() {
        port.onWrite = [this] {
            const auto& last = port.sent.back();
            if (last.block != 0 && app->link.search.searchId >= 7) app->link.acquisition.RequestStop();
        };
        const Watchdog guard(LOOP_WATCHDOG_MS,
                             [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
        app->link.acquisition.RunAcquisition();
        port.onWrite = nullptr;
    }

    std::vector<std::string> probeLines() const {
        std::vector<std::string> lines;
        for (const auto& s : port.sent)
            if (s.block == 0) lines.push_back(std::to_string(s.id) + " " + s.line);
        return lines;
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort qtPort;
    SpeedRecordingPort port{qtPort};
    FakeDesktop desktop;
    PanelReads panelReads;
    std::unique_ptr<Plcsim> sim;
    std::string directory;
    std::unique_ptr<VisorApp> app;
};

TEST_F(SearchEndToEnd, FindsSevenAt4800AndStopsWithTheLineBackAt4800) {
    startSearch({2, 3});
    receiveUntilAfterTheStep();

    EXPECT_EQ(probeLines(),
              (std::vector<std::string>{"7 4800,e,8,2", "7 4800,e,8,2", "7 9600,e,8,2", "7 9600,e,8,2"}));
    const AutoSearchWindowControls& c = app->link.search.controls;
    EXPECT_EQ(c.lstRta, (std::vector<std::string>{"ID      Baudios", "7       4800"}));
    EXPECT_EQ(c.cmdContinuar.caption, "&Continuar");
    EXPECT_FALSE(app->link.search.searchActive);
    EXPECT_EQ(port.line, "4800,e,8,2");
    // Panels 2 and 3 before the step and panel 1 after it, all answered at the line's 4800.
    EXPECT_EQ(panelReads.results, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(app->link.errorLog.controls.List1.empty());
}

TEST_F(SearchEndToEnd, OtherSpeedsOnlyFindNothing) {
    startSearch({0, 1, 3});
    receiveUntilAfterTheStep();

    EXPECT_EQ(probeLines().size(), 6u);
    const AutoSearchWindowControls& c = app->link.search.controls;
    EXPECT_EQ(c.lstRta, std::vector<std::string>{"ID      Baudios"});
    EXPECT_EQ(c.cmdContinuar.caption, "&Detener");
    EXPECT_TRUE(app->link.search.searchActive);
    EXPECT_EQ(c.lbId.caption, "7");
    EXPECT_EQ(port.line, "4800,e,8,2");
    EXPECT_EQ(panelReads.results, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(app->link.errorLog.controls.List1.empty());
}

}  // namespace
}  // namespace visor::test
