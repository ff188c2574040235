// The program with windows ends as "Salir" ends it when the system ends it instead: on SIGTERM,
// SIGHUP or SIGINT, and when its X display goes away. Each time visor.ini is written and the
// port is closed, so its lock file does not outlive the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/settings_file.h"
#include "plcsim_process.h"
#include "shared/app_settings.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

using namespace std::chrono_literals;

// Starts `program` with `args` and the test's environment, changed by `set` and without `unset`;
// its standard output and error go to `output` when one is named.
pid_t Spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& set,
            const std::vector<std::string>& unset, const std::string& output = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const auto named = [&name](const std::string& s) { return s.substr(0, s.find('=')) == name; };
        if (std::any_of(unset.begin(), unset.end(), named) || std::any_of(set.begin(), set.end(), named))
            continue;
        env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    args.insert(args.begin(), program);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : pid;
}

// The exit status of `pid` within `timeout`, or -1 (and the process killed) when it did not end.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// QSerialPort's lock file of `device`, in any of the folders it uses.
bool LockFileExists(const std::string& device) {
    std::string name = "LCK.." + device.substr(std::string("/dev/").size());
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp"})
        if (std::filesystem::exists(std::string(folder) + "/" + name)) return true;
    return false;
}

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
    pid_t start(const Plcsim& sim, const std::vector<std::string>& set,
                const std::vector<std::string>& unset) {
        const pid_t pid = Spawn(program, {"--com2", sim.path()}, set, unset);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!LockFileExists(sim.path()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return pid;
    }

    std::string directory, program;
};

TEST_F(WindowedEnd, ASignalFromTheSystemEndsAsSalir) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Plcsim sim({});
        ASSERT_FALSE(sim.path().empty());
        const ino_t before = InodeOf(ini());
        const pid_t visor = start(sim, {"QT_QPA_PLATFORM=offscreen"}, {});
        ASSERT_GT(visor, 0);
        ASSERT_TRUE(LockFileExists(sim.path())) << "the program never opened the port";
        std::this_thread::sleep_for(300ms);  // its windows up, its loop running
        ::kill(visor, signal);
        EXPECT_EQ(WaitForExit(visor, 10s), 0);
        EXPECT_FALSE(LockFileExists(sim.path()));
        // Written anew (beside it, then renamed over it): a new file where the old one was.
        EXPECT_NE(InodeOf(ini()), before);
        EXPECT_EQ(std::filesystem::file_size(ini()), 565u);
    }
}

TEST_F(WindowedEnd, ADisplayThatGoesAwayEndsAsSalir) {
    int display = 90 + static_cast<int>(::getpid() % 400);
    while (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) ++display;
    const std::string name = ":" + std::to_string(display);
    const pid_t xvfb =
        Spawn("/usr/bin/Xvfb", {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, {});
    ASSERT_GT(xvfb, 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);

    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    const ino_t before = InodeOf(ini());
    const pid_t visor = start(sim, {"DISPLAY=" + name}, {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"});
    ASSERT_GT(visor, 0);
    EXPECT_TRUE(LockFileExists(sim.path())) << "the program never opened the port";
    std::this_thread::sleep_for(300ms);
    ::kill(xvfb, SIGKILL);
    ::waitpid(xvfb, nullptr, 0);
    EXPECT_NE(WaitForExit(visor, 10s), -1) << "the program did not end with its display";
    EXPECT_FALSE(LockFileExists(sim.path()));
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
        const std::string output = directory + "/output";
        const pid_t visor =
            Spawn(program, {}, c.set, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"},
                  output);
        ASSERT_GT(visor, 0);
        EXPECT_EQ(WaitForExit(visor, 20s), 1);
        std::ifstream in(output);
        const std::string said((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(said, "visor: las ventanas necesitan una pantalla y no se pudo abrir ninguna " + c.said +
                            ".\nvisor --headless lee el controlador sin pantalla ni ventanas.\n");
    }
}

}  // namespace
}  // namespace visor::test
