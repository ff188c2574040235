// Memory images through the real serial port against the simulated controller: saved files hold
// the controller's memory in block order, and a fill or a restore changes that memory, read back
// by a save. The line runs at 19200 bit/s with the shortest pause, so that the 353 blocks of the
// high memory take some thirty seconds.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "qt_app.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Block 0 bytes 0..4 move by themselves (a counter, a sine, a toggling bit).
constexpr std::size_t LIVE_BYTES = 5;

// The simulator's memory at start, as it documents it.
Bytes SimulatorLowMemory() {
    Bytes bytes(704);
    for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = static_cast<std::uint8_t>(a & 0xFF);
    const std::string name = "PLC   1 simulado";
    std::copy(name.begin(), name.end(), bytes.begin() + 16);
    return bytes;
}

Bytes SimulatorHighMemory() {
    Bytes bytes;
    for (int b = 159; b <= 255; ++b) bytes.insert(bytes.end(), 16, static_cast<std::uint8_t>(b));
    for (int b = 0; b <= 255; ++b) bytes.insert(bytes.end(), 16, static_cast<std::uint8_t>(255 - b));
    return bytes;
}

Bytes WithoutLiveBytes(Bytes bytes) {
    if (bytes.size() >= LIVE_BYTES) bytes.erase(bytes.begin(), bytes.begin() + LIVE_BYTES);
    return bytes;
}

class MemoryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        sim = std::make_unique<Plcsim>(std::vector<std::string>{"--plc", "1@19200"});
        ASSERT_FALSE(sim->path().empty());
        setenv("VISOR_COM1", sim->path().c_str(), 1);
        char pattern[] = "/tmp/visor-e2e-XXXXXX";
        directory = mkdtemp(pattern);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();
        // Only the memory tasks talk.
        for (int p = 0; p < 3; ++p) app->mainForm.SetPanelEnabled(p, false);
        LinkSettings& line = app->link.frames.settings;
        line.baudRate = 19200;
        line.delayExtraMs = -150;
        // The longest reply timeout, so that a loaded machine never turns a late answer into a failure.
        line.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        app->ShowMemory();
    }
    void TearDown() override {
        app.reset();
        std::filesystem::remove_all(directory);
    }

    // One pass of the loop runs the requested task to its end.
    void runTask() {
        const Watchdog guard(LOOP_WATCHDOG_MS,
                             [this] { app->files.memory.Cancelar(); });  // never hang a test run
        app->link.acquisition.RunSinglePass();
    }

    Bytes save(bool low, const std::string& name) {
        low ? app->files.memory.OptionClicked_opMemL() : app->files.memory.OptionClicked_opMemH();
        desktop.fileAnswers.push_back(directory + "/" + name);
        app->files.memory.Salvar();
        runTask();
        std::ifstream in(directory + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort port;
    FakeDesktop desktop;
    std::unique_ptr<Plcsim> sim;
    std::string directory;
    std::unique_ptr<VisorApp> app;
};

TEST_F(MemoryEndToEnd, SavedFilesHoldTheControllersMemoryInBlockOrder) {
    const Bytes low = save(true, "baja.mpl");
    ASSERT_EQ(low.size(), 704u);
    EXPECT_EQ(WithoutLiveBytes(low), WithoutLiveBytes(SimulatorLowMemory()));

    const Bytes high = save(false, "alta.mph");
    ASSERT_EQ(high.size(), 5648u);
    EXPECT_EQ(high, SimulatorHighMemory());
    EXPECT_EQ(app->files.memory.controls.lbErrores.caption, "0");
    EXPECT_TRUE(desktop.questions.empty());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(MemoryEndToEnd, FillAndRestoreChangeTheControllersMemory) {
    MemoryImages& memory = app->files.memory;
    memory.OptionClicked_opMemL();
    memory.TextChanged_txtMemVal(FILL_HEX, "A5");
    memory.Borrar();
    runTask();
    EXPECT_EQ(memory.controls.lbErrores.caption, "0");
    EXPECT_EQ(WithoutLiveBytes(save(true, "llena.mpl")), WithoutLiveBytes(Bytes(704, 0xA5)));

    Bytes image(704);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    {
        std::ofstream out(directory + "/imagen.mpl", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    desktop.fileAnswers.push_back(directory + "/imagen.mpl");
    memory.Recuperar();
    runTask();
    EXPECT_EQ(memory.controls.lbErrores.caption, "0");
    EXPECT_EQ(WithoutLiveBytes(save(true, "vuelta.mpl")), WithoutLiveBytes(image));
    EXPECT_TRUE(desktop.questions.empty());
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace visor::test
