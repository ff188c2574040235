// The program with windows ends as "Salir" ends it when the system ends it instead: on SIGTERM,
// SIGHUP or SIGINT, and when its X display goes away. Each time visor.ini is written and the
// port is closed, so its lock file does not outlive the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/settings_file.h"
#include "plcsim_process.h"
#include "serial_lock.h"
#include "shared/app_settings.h"
#include "temp_dir.h"
#include "test_child.h"
#include "test_display.h"

namespace visor::test {
namespace {

using namespace std::chrono_literals;

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class WindowedEnd : public ::testing::Test {
protected:
    void SetUp() override {
        directory = MakeTempDirectory("visor-windowed-end-");
        ASSERT_FALSE(directory.empty());
        // A copy of the program of its own: visor.ini lives beside it. The windows' module is
        // found through the build's library path.
        program = directory + "/visor";
        std::filesystem::copy_file(VISOR_PATH, program);
        const std::vector<std::uint8_t> bytes = EncodeSettings(DefaultSettings(directory));  // port 2
        std::ofstream(ini(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string ini() const { return directory + "/visor.ini"; }

    // Starts the program on the simulated controller's line and waits until it holds the port.
    std::unique_ptr<TestChild> start(const Plcsim& sim, const EnvironmentChange& change) {
        auto visor =
            std::make_unique<TestChild>(program, std::vector<std::string>{"--com2", sim.path()}, change);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!SerialLockExists(sim.path()) && visor->running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return visor;
    }

    std::string directory, program;
};

TEST_F(WindowedEnd, ASignalFromTheSystemEndsAsSalir) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Plcsim sim({});
        ASSERT_FALSE(sim.path().empty());
        const ino_t before = InodeOf(ini());
        const auto visor = start(sim, {{"QT_QPA_PLATFORM=offscreen"}, {}});
        ASSERT_TRUE(SerialLockExists(sim.path())) << "the program never opened the port";
        std::this_thread::sleep_for(300ms);  // its windows up, its loop running
        EXPECT_EQ(visor->End(signal, 30s), 0);
        EXPECT_FALSE(SerialLockExists(sim.path()));
        // Written anew (beside it, then renamed over it): a new file where the old one was.
        EXPECT_NE(InodeOf(ini()), before);
        EXPECT_EQ(std::filesystem::file_size(ini()), 565u);
    }
}

TEST_F(WindowedEnd, ADisplayThatGoesAwayEndsAsSalir) {
    TestDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    const ino_t before = InodeOf(ini());
    const auto visor = start(sim, {{"DISPLAY=" + display.name()}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}});
    EXPECT_TRUE(SerialLockExists(sim.path())) << "the program never opened the port";
    std::this_thread::sleep_for(300ms);
    display.Kill();
    EXPECT_NE(visor->End(0, 30s), -1) << "the program did not end with its display";
    EXPECT_FALSE(SerialLockExists(sim.path()));
    EXPECT_NE(InodeOf(ini()), before);
    EXPECT_EQ(std::filesystem::file_size(ini()), 565u);
}

// Started without a display, the program with windows says so in Spanish and names the run
// without windows, instead of the toolkit's abort in English (status 134, a core dump).
TEST_F(WindowedEnd, WithoutADisplayItSaysSoAndNamesTheRunWithoutWindows) {
    struct Case {
        const char* name;
        std::vector<std::string> set;
        std::string said;
    };
    const Case cases[] = {
        {"no DISPLAY", {}, "(DISPLAY no está definida)"},
        {"a display that cannot be opened", {"DISPLAY=:no-such-display"}, "(DISPLAY=:no-such-display)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChild visor(program, {},
                        {c.set, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}});
        EXPECT_EQ(visor.End(0, 30s), 1);
        EXPECT_EQ(visor.standardOutput() + visor.standardError(),
                  "visor: las ventanas necesitan una pantalla y no se pudo abrir ninguna " + c.said +
                      ".\nvisor --headless lee el controlador sin pantalla ni ventanas.\n");
    }
}

}  // namespace
}  // namespace visor::test
