// The whole program's link through the real serial port: a VisorApp on QtSerialPort and
// QtEventLoop, a pseudo-terminal, and the simulated controller answering at 4800 bit/s.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "plcsim_process.h"
#include "qt_app.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"

namespace visor::test {
namespace {

// Records every request the program writes, to check which panel went out when.
class RecordingPort : public SerialPort {
public:
    explicit RecordingPort(SerialPort& inner) : inner_(inner) {}
    PortStatus setPortNumber(int n) override { return inner_.setPortNumber(n); }
    PortStatus setDtr(bool on) override { return inner_.setDtr(on); }
    PortStatus setSettings(const std::string& t) override { return inner_.setSettings(t); }
    PortStatus open() override { return inner_.open(); }
    PortStatus close() override { return inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    PortStatus discardInput() override { return inner_.discardInput(); }
    int bytesWaiting() const override { return inner_.bytesWaiting(); }
    PortStatus readAll(std::vector<std::uint8_t>& out) override { return inner_.readAll(out); }
    PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        sent.push_back(bytes);
        if (onWrite) onWrite(sent.size());
        return inner_.write(bytes);
    }
    std::vector<std::vector<std::uint8_t>> sent;
    std::function<void(std::size_t)> onWrite;

private:
    SerialPort& inner_;
};

class AcquisitionEndToEnd : public ::testing::Test {
protected:
    void start(std::vector<std::string> simOptions) {
        EnsureQtApplication();
        sim = std::make_unique<Plcsim>(std::move(simOptions));
        ASSERT_FALSE(sim->path().empty());
        setenv("VISOR_COM1", sim->path().c_str(), 1);
        char pattern[] = "/tmp/visor-e2e-XXXXXX";
        directory = mkdtemp(pattern);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();
        for (int p = 0; p < 3; ++p) {
            app->settings.panelStation[p] = static_cast<std::int16_t>(p == 2 ? 7 : p + 1);
            app->monitor.addressing.SetAddressText(p, std::to_string(16 * (p + 1)));
        }
        app->link.frames.settings.baudRate = 4800;
        // The longest reply timeout: a reply takes about 90 ms of line time, and a loaded machine
        // must not turn a late answer into a failed read.
        app->link.frames.settings.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen());
        ASSERT_TRUE(app->link.errorLog.controls.List1.empty());
    }
    ~AcquisitionEndToEnd() override {
        app.reset();
        std::filesystem::remove_all(directory);
    }

    // Runs "Recibir" until `requests` requests went out, then "Detener".
    void receive(std::size_t requests) {
        recorder.onWrite = [this, requests](std::size_t count) {
            if (count >= requests) app->link.acquisition.RequestStop();
        };
        QTimer guard;  // never hang a test run
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { app->link.acquisition.RequestStop(); });
        guard.start(20000);
        app->link.acquisition.RunAcquisition();
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort qtPort;
    RecordingPort recorder{qtPort};
    SerialPort& port = recorder;
    FakeDesktop desktop;
    std::unique_ptr<Plcsim> sim;
    std::string directory;
    std::unique_ptr<VisorApp> app;
};

TEST_F(AcquisitionEndToEnd, ReadsEachPanelWithItsOwnIdentifierAndBlock) {
    // Identifier 7 answers only at 9600 bit/s: panel 3 stays silent at 4800.
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@9600"});
    receive(4);
    ASSERT_GE(recorder.sent.size(), 4u);
    const int ids[] = {2, 7, 1, 2};
    const int blocks[] = {2, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.sent[i][0], ids[i]) << i;
        EXPECT_EQ(recorder.sent[i][1], CMD_READ_BLOCK) << i;
        EXPECT_EQ(recorder.sent[i][2], blocks[i]) << i;
    }
    // The simulator fills blocks 0..43 with the low byte of each address, except block 1 which
    // holds a text naming the controller.
    EXPECT_EQ(app->panelData[1][0], 32);
    EXPECT_EQ(app->monitor.controls.panels[1].grDatos.at(1, 2), "32");
    EXPECT_EQ(app->panelData[0][0], 'P');
    EXPECT_TRUE(desktop.messages.empty());
    for (const auto& panel : app->monitor.controls.panels) EXPECT_EQ(panel.lbRx.colour, COLOUR_BACKGROUND);
}

TEST_F(AcquisitionEndToEnd, EditCommittedWhileRunningIsWrittenThenReadBack) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@4800"});
    // Panel 2 (index 1) is edited and committed while panel 3's read is on the line.
    bool committed = false;
    recorder.onWrite = [&](std::size_t count) {
        if (count == 2 && !committed) {
            app->monitor.editing.ToggleEdit(1);
            for (int k = 0; k < 16; ++k) app->panelData[1][k] = static_cast<std::int16_t>(0xB0 + k);
            app->monitor.editing.ToggleEdit(1);
            committed = true;
        }
        if (count >= 7) app->link.acquisition.RequestStop();
    };
    app->link.acquisition.RunAcquisition();
    std::vector<int> panelTwo;
    for (const auto& f : recorder.sent)
        if (f[0] == 2) panelTwo.push_back(f[1]);
    ASSERT_GE(panelTwo.size(), 3u);
    EXPECT_EQ(panelTwo[0], CMD_READ_BLOCK);
    EXPECT_EQ(panelTwo[1], CMD_WRITE_BLOCK);
    EXPECT_EQ(panelTwo[2], CMD_READ_BLOCK);
    EXPECT_EQ(app->panelData[1][0], 0xB0);
    EXPECT_EQ(app->panelData[1][15], 0xBF);
    EXPECT_EQ(app->settings.panelMode[1], MODE_IDLE);
    EXPECT_FALSE(app->graphs.message.controls.window.visible);
}

TEST_F(AcquisitionEndToEnd, UnconfirmedWriteShowsTheMessageAndPanelReturnsToMonitoring) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--no-confirm"});
    std::string shown;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (app->graphs.message.controls.window.visible) shown = app->graphs.message.controls.lbMsg;
    });
    probe.start(100);
    app->monitor.editing.ToggleEdit(0);
    app->panelData[0][0] = 0x77;
    app->monitor.editing.ToggleEdit(0);  // the loop is idle: the write goes out at once
    EXPECT_EQ(shown, "Error: El envío falló");
    EXPECT_FALSE(app->graphs.message.controls.window.visible);
    EXPECT_EQ(app->settings.panelMode[0], MODE_IDLE);
    receive(recorder.sent.size() + 3);  // panel 2, panel 3 (silent), panel 1 read back unchanged
    EXPECT_EQ(app->panelData[0][0], 'P');
}

}  // namespace
}  // namespace visor::test
