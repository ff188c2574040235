// Start-up and shutdown: defaults without a settings file, the file written at exit and read back,
// damaged files, and a save that fails.
#include "app/visor_app.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "app_fixture.h"
#include "files/settings_file.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class StartupTest : public AppFixture {
protected:
    std::string iniPath() const { return directory + "/visor.ini"; }
    Bytes readIni() const {
        std::ifstream in(iniPath(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeIni(const Bytes& bytes) const {
        std::ofstream out(iniPath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static int word(const Bytes& b, size_t offset) {
        return static_cast<std::int16_t>(b[offset] | (b[offset + 1] << 8));
    }
    void shutdown() { EXPECT_THROW(app.Shutdown(), Terminated); }
};

TEST_F(StartupTest, FirstStartUsesDefaultsAndLeavesThePortClosed) {
    app.Start();
    const LinkSettings& ls = app.link.frames.settings;
    EXPECT_EQ(ls.comPort, 2);
    EXPECT_EQ(ls.baudRate, 4800);
    EXPECT_EQ(ls.dataBits, 8);
    EXPECT_EQ(ls.stopBits, 2);
    EXPECT_EQ(ls.parity, "e");
    EXPECT_EQ(ls.dtrEnable, 0);
    EXPECT_EQ(ls.delayExtraMs, 0);
    EXPECT_EQ(ls.timeoutExtraMs, 0);
    EXPECT_EQ(app.link.frames.frame.frameFormat, 1);
    EXPECT_EQ(app.link.frames.frame.plcId, 1);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_FALSE(port.isOpen());
    for (const auto& item : app.mainForm.controls.menus.mnCom) EXPECT_FALSE(item.checked);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(app.settings.panelEnabled[p], -1);
        EXPECT_TRUE(app.mainForm.controls.chkPanelEnabled[p].checked);
        EXPECT_TRUE(app.mainForm.controls.frPanel1[p].enabled);
        EXPECT_EQ(app.mainForm.controls.panels[p].lbId.caption, "1");
        EXPECT_EQ(app.mainForm.controls.panels[p].txtDireccion.text, "0");
        EXPECT_EQ(app.mainForm.controls.panels[p].grDatos.at(1, 0), "0");
        EXPECT_EQ(app.mainForm.controls.panels[p].grDatos.at(16, 0), "15");
        EXPECT_EQ(app.mainForm.controls.panels[p].grDatos.at(0, 3), "Word");
    }
    EXPECT_EQ(app.graphs.tmrAdq().interval(), 1000);
}

TEST_F(StartupTest, WindowIsCentredSlightlyAboveTheMiddle) {
    desktop.screen = {1920 * 15, 1080 * 15};
    app.Start();
    EXPECT_EQ(app.mainForm.controls.window.rect.top, static_cast<int>(0.85 * 16200 / 2 - 6570 / 2.0));
    EXPECT_EQ(app.mainForm.controls.window.rect.left, 28800 / 2 - 10230 / 2);
    desktop.screen = {600 * 15, 400 * 15};  // smaller than the window: negative edges, not clamped
    app.Start();
    EXPECT_LT(app.mainForm.controls.window.rect.left, 0);
}

TEST_F(StartupTest, ShutdownWritesTheDefaultRecord) {
    app.Start();
    shutdown();
    const Bytes b = readIni();
    ASSERT_EQ(b.size(), 565u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(word(b, 0 + 2 * p), -1);
        EXPECT_EQ(word(b, 6 + 2 * p), 1);
        EXPECT_EQ(word(b, 12 + 2 * p), 1);
        EXPECT_EQ(word(b, 18 + 2 * p), 0);
        EXPECT_EQ(word(b, 24 + 2 * p), 1);
        EXPECT_EQ(word(b, 30 + 2 * p), 0);
    }
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 41), "*.equ");
    EXPECT_EQ(b[41], ' ');
    EXPECT_EQ(b[291], ' ');
    const std::string dir = directory + "/";
    EXPECT_EQ(std::string(b.begin() + 292, b.begin() + 292 + static_cast<long>(dir.size())), dir);
    EXPECT_EQ(word(b, 548), 2);
    EXPECT_EQ(word(b, 550), 4800);
    EXPECT_EQ(word(b, 552), 2);
    EXPECT_EQ(word(b, 554), 8);
    EXPECT_EQ(word(b, 556), 1);
    EXPECT_EQ(b[558], 'e');
    EXPECT_EQ(word(b, 559), 0);
    EXPECT_EQ(word(b, 561), 0);
    EXPECT_EQ(word(b, 563), 0);
}

TEST_F(StartupTest, SecondStartRestoresWhatTheFirstSaved) {
    app.Start();
    app.link.frames.settings.comPort = 5;
    app.link.frames.settings.baudRate = 9600;
    app.link.frames.settings.stopBits = 1;
    app.link.frames.settings.parity = "n";
    app.link.frames.settings.delayExtraMs = -20;
    app.link.frames.settings.timeoutExtraMs = 400;
    app.mainForm.addressing.SetAddressText(1, "96");
    app.settings.panelStation[2] = 7;
    app.mainForm.SetPanelEnabled(0, false);
    shutdown();

    FakeSerialPort port2(loop);
    FakeDesktop desktop2;
    VisorApp second(port2, loop, desktop2, directory);
    second.Start();
    EXPECT_EQ(second.link.frames.settings.comPort, 5);
    EXPECT_EQ(second.link.frames.settings.baudRate, 9600);
    EXPECT_EQ(second.link.frames.settings.delayExtraMs, -20);
    EXPECT_EQ(second.link.frames.settings.timeoutExtraMs, 400);
    EXPECT_EQ(port2.settingsText, "9600,n,8,1");
    EXPECT_TRUE(port2.isOpen());
    EXPECT_EQ(port2.portNumber, 5);
    EXPECT_TRUE(second.mainForm.controls.menus.mnCom[4].checked);
    EXPECT_EQ(second.settings.panelBase[1], 96);
    EXPECT_EQ(second.mainForm.controls.panels[1].txtDireccion.text, "96");
    EXPECT_EQ(second.mainForm.controls.panels[1].grDatos.at(1, 0), "96");
    EXPECT_EQ(second.mainForm.controls.panels[2].lbId.caption, "7");
    EXPECT_FALSE(second.mainForm.controls.chkPanelEnabled[0].checked);
    EXPECT_FALSE(second.mainForm.controls.frPanel1[0].enabled);
    EXPECT_EQ(second.settings.panelEnabled[0], 0);
    EXPECT_EQ(second.settings.panelEnabled[1], -1);
    EXPECT_TRUE(port2.sent.empty());  // nothing is polled until "Recibir"
}

TEST_F(StartupTest, RestoredWordRegionPanelShowsWordNumbersAndNoPendingWrite) {
    AppSettings s = DefaultSettings(directory);
    s.panelMode = {MODE_WRITE_PENDING, MODE_EDITING, MODE_IDLE};
    s.panelBase = {0, 592, 0};
    writeIni(EncodeSettings(s));
    app.Start();
    EXPECT_EQ(app.mainForm.controls.panels[1].grDatos.at(1, 0), "520");
    EXPECT_EQ(app.mainForm.controls.panels[1].grDatos.at(2, 0), "");
    EXPECT_EQ(app.settings.panelMode[0], MODE_IDLE);
    EXPECT_EQ(app.settings.panelMode[1], MODE_IDLE);
}

TEST_F(StartupTest, SalirInTheMiddleOfAnExchangeSavesAndEndsAtOnce) {
    app.Start();
    app.link.port.SelectComPort(3);
    port.responder = nullptr;  // the controller is silent: the exchange waits for its timeout
    loop.schedule(100, [this] { app.Shutdown(); });
    EXPECT_THROW(app.link.acquisition.RunAcquisition(), Terminated);
    EXPECT_EQ(loop.nowMs(), 100);
    const Bytes b = readIni();
    ASSERT_EQ(b.size(), 565u);
    EXPECT_EQ(word(b, 548), 3);
}

TEST_F(StartupTest, DamagedFileCountsAsMissing) {
    const Bytes damaged[] = {Bytes{}, Bytes(100, 0x33), [] {
                                 Bytes b(565, 0);
                                 b[556] = 0x30;  // parity length 12336
                                 b[557] = 0x30;
                                 return b;
                             }()};
    for (const Bytes& bytes : damaged) {
        writeIni(bytes);
        FakeSerialPort p(loop);
        FakeDesktop d;
        VisorApp fresh(p, loop, d, directory);
        fresh.Start();
        EXPECT_EQ(fresh.link.frames.settings.comPort, 2);
        EXPECT_EQ(fresh.settings.panelEnabled[0], -1);
        EXPECT_EQ(fresh.settings.lastFileName, "*.equ");
        EXPECT_TRUE(p.calls.empty()) << "the port stays closed";
    }
}

TEST_F(StartupTest, StoredPortThatCannotBeOpenedIsLoggedAndTheWindowWorks) {
    AppSettings s = DefaultSettings(directory);
    s.comPort = 4;
    writeIni(EncodeSettings(s));
    port.missingPorts = {4};
    app.Start();
    const auto& log = app.link.errorLog.controls;
    EXPECT_TRUE(log.window.visible);
    ASSERT_EQ(log.List1.size(), 2u);
    EXPECT_EQ(log.List1[0], "El puerto 4 está ocupado o no existe.");
    EXPECT_EQ(log.List1[1].rfind("Error Nº8005 en módulo CommInt: ", 0), 0u) << log.List1[1];
    EXPECT_EQ(log.selected, 1);
    EXPECT_TRUE(desktop.messages.empty());
    // The window is usable: the stored port is ticked, the panels move, reception can start.
    EXPECT_TRUE(app.mainForm.controls.menus.mnCom[3].checked);
    app.mainForm.addressing.SpinUp(0);
    EXPECT_EQ(app.mainForm.controls.panels[0].grDatos.at(1, 0), "16");
    EXPECT_TRUE(app.mainForm.controls.cmdRecibir.enabled);
}

TEST_F(StartupTest, ValuesNoControlCanHoldAreBroughtIntoRange) {
    struct Case {
        std::int16_t station, base, delay, timeout;
        int wantStation, wantBase, wantDelay, wantTimeout;
    };
    const Case cases[] = {
        {0, -16, -151, -32768, 1, 0, -150, -150},
        {256, 704, 401, 32767, 255, 688, 400, 400},
        {-5, 688, -150, 400, 1, 688, -150, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        AppSettings s = DefaultSettings(directory);
        s.panelStation = {c.station, 1, 1};
        s.panelBase = {c.base, 0, 0};
        s.delayExtraMs = c.delay;
        s.timeoutExtraMs = c.timeout;
        writeIni(EncodeSettings(s));
        FakeSerialPort p(loop);
        FakeDesktop d;
        VisorApp fresh(p, loop, d, directory);
        fresh.Start();
        EXPECT_EQ(fresh.settings.panelStation[0], c.wantStation);
        EXPECT_EQ(fresh.mainForm.controls.panels[0].lbId.caption, std::to_string(c.wantStation));
        EXPECT_EQ(fresh.settings.panelBase[0], c.wantBase);
        EXPECT_EQ(fresh.mainForm.controls.panels[0].txtDireccion.text, std::to_string(c.wantBase));
        EXPECT_EQ(fresh.link.frames.settings.delayExtraMs, c.wantDelay);
        EXPECT_EQ(fresh.link.frames.settings.timeoutExtraMs, c.wantTimeout);
        EXPECT_TRUE(d.messages.empty());
    }
}

TEST_F(StartupTest, FailedSaveIsReportedOnStandardError) {
    VisorApp elsewhere(port, loop, desktop, directory + "/missing-dir");
    elsewhere.Start();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(elsewhere.SaveSettings());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("missing-dir/visor.ini"), std::string::npos) << said;
}

// ---- Ending: the port is closed, and visor.ini written in place where only the file is writable ----

TEST_F(StartupTest, ShutdownClosesTheOpenPortAlsoInsideAnExchange) {
    for (bool inExchange : {false, true}) {
        SCOPED_TRACE(inExchange ? "inside an exchange" : "idle");
        FakeSerialPort p(loop);
        FakeDesktop d;
        VisorApp a(p, loop, d, directory);
        a.Start();
        a.link.port.SelectComPort(3);
        ASSERT_TRUE(p.isOpen());
        if (inExchange) {
            p.responder = nullptr;  // silent: the exchange waits for its timeout
            const long long endAt = loop.nowMs() + 100;
            loop.schedule(endAt, [&a] { a.Shutdown(); });
            EXPECT_THROW(a.link.acquisition.RunAcquisition(), Terminated);
            EXPECT_EQ(loop.nowMs(), endAt);
        } else {
            EXPECT_THROW(a.Shutdown(), Terminated);
        }
        EXPECT_FALSE(p.isOpen());
        EXPECT_EQ(p.calls.back(), "close");
        EXPECT_EQ(word(readIni(), 548), 3);  // saved before
    }
}

TEST_F(StartupTest, SaveIntoAReadOnlyDirectoryWritesTheFileInPlace) {
#if defined(_WIN32)
    GTEST_SKIP() << "read-only folders and inode numbers are POSIX";
#else
    RunUnprivileged([this] {
        const std::string shared = MakeTempDirectory("visor-shared-");
        ASSERT_FALSE(shared.empty());
        const std::string ini = shared + "/visor.ini";
        const Bytes old(600, 0x55);
        {
            std::ofstream out(ini, std::ios::binary);
            out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
        }
        ASSERT_EQ(::chmod(ini.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);
        struct stat before {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);

        VisorApp installed(port, loop, desktop, shared);
        testing::internal::CaptureStderr();
        const bool saved = installed.SaveSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(saved) << said;

        struct stat after {};
        EXPECT_EQ(::stat(ini.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        std::ifstream in(ini, std::ios::binary);
        const Bytes written{std::istreambuf_iterator<char>(in), {}};
        Bytes expected = EncodeSettings(installed.settings);
        expected.insert(expected.end(), old.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                        old.end());
        EXPECT_EQ(written, expected);

        ::chmod(shared.c_str(), 0700);
        std::filesystem::remove_all(shared);
    });
#endif
}

// Choosing the menu item of a window that is already open brings it to the front, once per choice.
TEST_F(StartupTest, AMenuItemBringsItsOpenWindowToTheFront) {
    app.Start();
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::function<const WindowState&()> window;
    };
    const std::vector<Case> cases{
        {"graph", [&] { app.ShowGraph(); },
         [&]() -> const WindowState& { return app.graphs.trend.controls.window; }},
        {"memory", [&] { app.ShowMemory(); },
         [&]() -> const WindowState& { return app.files.memory.controls.window; }},
        {"peripheral", [&] { app.ShowPeripheralStatus(); },
         [&]() -> const WindowState& { return app.files.peripheralForm.controls.window; }},
        {"search", [&] { app.AutoSearch(); },
         [&]() -> const WindowState& { return app.link.search.controls.window; }},
        {"traffic", [&] { app.ShowTrafficMonitor(); },
         [&]() -> const WindowState& { return app.link.traffic.controls.window; }},
        {"recording", [&] { app.ShowRecording(); },
         [&]() -> const WindowState& { return sinks.record.form.controls.window; }},
    };
    for (const Case& c : cases) {
        c.choose();
        ASSERT_TRUE(c.window().visible) << c.name;
        const unsigned opened = c.window().toFront.asked;
        c.choose();
        c.choose();
        EXPECT_EQ(c.window().toFront.asked, opened + 2) << c.name;
    }
}

}  // namespace
}  // namespace visor::test
