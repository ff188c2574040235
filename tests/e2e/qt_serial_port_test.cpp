// QtSerialPort and QtEventLoop against a real pseudo-terminal: the test holds the master side, the
// port opens the slave through VISOR_COM3, as the program does with the simulated controller.
// Real time is used here, and kept short: a few waits of tens of milliseconds.
#include "platform/qt/qt_serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "qt_app.h"
#include "serial_lock.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

std::vector<std::uint8_t> AllByteValues() {
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

class Pty {
public:
    Pty() {
        // A terminal that a live process's lock file names is held aside while the next one is
        // opened, so that the port under test is never taken for busy (had all a lock, the last
        // is kept: the test's opening then fails and says so).
        std::vector<int> locked;
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (master_ >= 0) locked.push_back(master_);
            master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
            slave_.clear();
            if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
            if (master_ < 0 || !SerialLockHeld(slave_)) break;
        }
        for (const int fd : locked) ::close(fd);
        // As the simulated controller does: a raw line at 4800 baud, set through the master.
        termios t{};
        if (master_ >= 0 && tcgetattr(master_, &t) == 0) {
            cfmakeraw(&t);
            cfsetspeed(&t, B4800);
            tcsetattr(master_, TCSANOW, &t);
        }
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void write(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the port wrote, waiting at most `timeoutMs` for `count` bytes.
    std::vector<std::uint8_t> read(std::size_t count, int timeoutMs = 2000) const {
        std::vector<std::uint8_t> got;
        const auto start = Clock::now();
        while (got.size() < count && MsSince(start) < timeoutMs) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            std::uint8_t chunk[512];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }
    termios lineSettings() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

private:
    int master_ = -1;
    std::string slave_;
};

class QtSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        ASSERT_TRUE(pty.ok());
        setenv("VISOR_COM3", pty.slave().c_str(), 1);
        setenv("VISOR_COM4", "/nonexistent", 1);
    }
    void TearDown() override {
        unsetenv("VISOR_COM3");
        unsetenv("VISOR_COM4");
    }

    void openOnPty(const std::string& settings = "4800,e,8,2") {
        ASSERT_TRUE(port.setPortNumber(3).ok());
        ASSERT_TRUE(port.setDtr(false).ok());
        ASSERT_TRUE(port.setSettings(settings).ok());
        const PortStatus opened = port.open();
        ASSERT_TRUE(opened.ok()) << opened.number << " " << opened.description;
        ASSERT_TRUE(port.isOpen());
        ASSERT_TRUE(port.isPseudoTerminal());
    }

    // Sleeps in the event loop until `done` holds or `timeoutMs` passes; true when it held.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
        bool expired = false;
        auto guard = loop.createTimer([&] { expired = true; });
        guard->setInterval(timeoutMs);
        while (!done() && !expired) loop.waitForEvents();
        return done();
    }

    Pty pty;
    ViewRefresh views;
    QtEventLoop loop{views};
    QtSerialPort port;
};

TEST_F(QtSerialPortTest, DevicesForPortNumbers) {
    EXPECT_EQ(QtSerialPort::DeviceForPort(3), pty.slave());
    EXPECT_EQ(QtSerialPort::DeviceForPort(4), "/nonexistent");
    unsetenv("VISOR_COM1");
    EXPECT_EQ(QtSerialPort::DeviceForPort(1), "/dev/ttyS0");
    EXPECT_EQ(QtSerialPort::DeviceForPort(6), "/dev/ttyS5");
    setenv("VISOR_COM6", "", 1);  // an empty name is no name
    EXPECT_EQ(QtSerialPort::DeviceForPort(6), "/dev/ttyS5");
    unsetenv("VISOR_COM6");
}

TEST_F(QtSerialPortTest, EveryByteValuePassesBothWaysUnchanged) {
    openOnPty();
    const std::vector<std::uint8_t> all = AllByteValues();

    ASSERT_TRUE(port.write(all).ok());
    EXPECT_EQ(pty.read(all.size()), all);  // write hands the bytes over at once, no event loop needed

    pty.write(all);
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() >= 256; }));
    std::vector<std::uint8_t> received;
    ASSERT_TRUE(port.readAll(received).ok());
    EXPECT_EQ(received, all);
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_F(QtSerialPortTest, SpeedAndStopBitsReachTheLine) {
    // The simulated controller on the master side reads the speed from the line's settings.
    const struct {
        const char* text;
        speed_t speed;
        bool twoStopBits;
    } cases[] = {
        {"1200,n,8,1", B1200, false}, {"2400,e,8,2", B2400, true},  {"4800,E,7,2", B4800, true},
        {"2400,o,8,1", B2400, false}, {"9600,m,8,1", B9600, false},
    };
    openOnPty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PortStatus status = port.setSettings(c.text);
        ASSERT_TRUE(status.ok()) << status.number << " " << status.description;
        const termios line = pty.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), c.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
    }
    // Closing gives the line back as it was before the opening (QSerialPort restores it).
    ASSERT_TRUE(port.close().ok());
    const termios closed = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&closed), static_cast<speed_t>(B4800));
    EXPECT_EQ(closed.c_lflag & (ECHO | ICANON), 0u);
    // Settings given while closed take effect at the opening.
    ASSERT_TRUE(port.setSettings("1200,e,8,2").ok());
    ASSERT_TRUE(port.open().ok());
    const termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1200));
}

TEST_F(QtSerialPortTest, WhatAPtyCannotTakeReportsSuccess) {
    // A pty carries 8-bit bytes without parity and has no DTR line; the program must log nothing.
    ASSERT_TRUE(port.setPortNumber(3).ok());
    ASSERT_TRUE(port.setDtr(true).ok());
    ASSERT_TRUE(port.setSettings("4800,e,8,2").ok());
    ASSERT_TRUE(port.open().ok());
    for (const char* text :
         {"4800,e,8,2", "4800,e,8,2", "9600,o,7,1", "1200,m,8,2", "4800,s,8,2", "4800,n,8,2"}) {
        const PortStatus status = port.setSettings(text);
        EXPECT_TRUE(status.ok()) << text << ": " << status.number << " " << status.description;
    }
    EXPECT_TRUE(port.setDtr(true).ok());
    EXPECT_TRUE(port.setDtr(false).ok());
    // Reopening with the same values, as OpenPort does after the settings dialog.
    ASSERT_TRUE(port.close().ok());
    EXPECT_TRUE(port.open().ok());
    const std::vector<std::uint8_t> frame{0x01, 0x0B, 0x2B, 0x00, 0xFF, 0x21};
    ASSERT_TRUE(port.write(frame).ok());
    EXPECT_EQ(pty.read(frame.size()), frame);
}

TEST_F(QtSerialPortTest, BadSettingsTextsAreRefusedAndChangeNothing) {
    openOnPty("9600,n,8,1");
    for (const char* text : {"", "4800", "4800,e,8", "4800,x,8,2", "4800,e,9,2", "4800,e,8,3", "fast,e,8,2",
                             "-4800,e,8,2", "4800,e,8,2,1", "4800,ee,8,2"}) {
        const PortStatus status = port.setSettings(text);
        EXPECT_EQ(status.number, ERR_PORT_SETTINGS) << "'" << text << "'";
        EXPECT_FALSE(status.description.empty());
    }
    const termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
    EXPECT_TRUE(port.setSettings(" 4800 , E , 8 , 2 ").ok());
}

TEST_F(QtSerialPortTest, MissingDeviceIsUnavailableAndAClosedPortRefusesTransfers) {
    ASSERT_TRUE(port.setPortNumber(4).ok());
    const PortStatus opened = port.open();
    EXPECT_EQ(opened.number, ERR_PORT_UNAVAILABLE);
    EXPECT_EQ(opened.description, "No existe el archivo o el directorio");
    EXPECT_EQ(opened.advice, "No existe el dispositivo /nonexistent.");
    EXPECT_FALSE(port.isOpen());

    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_EQ(port.discardInput().number, ERR_PORT_NOT_OPEN);
    EXPECT_EQ(port.readAll(out).number, ERR_PORT_NOT_OPEN);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(port.write({1, 2, 3}).number, ERR_PORT_NOT_OPEN);
    EXPECT_EQ(port.close().number, ERR_PORT_NOT_OPEN);
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_F(QtSerialPortTest, DeviceHeldByAnotherPortIsUnavailable) {
    openOnPty();
    QtSerialPort other;
    ASSERT_TRUE(other.setPortNumber(3).ok());
    const PortStatus refused = other.open();
    EXPECT_EQ(refused.number, ERR_PORT_UNAVAILABLE);
    // The lock file names the holder: this test program.
    EXPECT_NE(
        refused.advice.find("está en uso por visor_e2e_tests (proceso " + std::to_string(::getpid()) + ")"),
        std::string::npos)
        << refused.advice;
    EXPECT_EQ(port.setPortNumber(2).number, ERR_PORT_SETTINGS);  // not while open
}

// The same device reached through a symbolic link (as /dev/serial/by-id/... names one) is the
// same device: held through one name, it is refused through the other, and the holder is named.
TEST_F(QtSerialPortTest, DeviceHeldThroughAnotherNameIsUnavailable) {
    char folder[] = "/tmp/visor-link-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/by-id-usb-plc";
    ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
    setenv("VISOR_COM5", link.c_str(), 1);
    for (const bool linkFirst : {true, false}) {
        SCOPED_TRACE(linkFirst ? "held through the link" : "held through the device");
        QtSerialPort first, second;
        ASSERT_TRUE(first.setPortNumber(linkFirst ? 5 : 3).ok());
        ASSERT_TRUE(second.setPortNumber(linkFirst ? 3 : 5).ok());
        const PortStatus opened = first.open();
        ASSERT_TRUE(opened.ok()) << opened.description;
        const PortStatus refused = second.open();
        EXPECT_EQ(refused.number, ERR_PORT_UNAVAILABLE);
        EXPECT_FALSE(second.isOpen());
        EXPECT_NE(refused.advice.find("está en uso por visor_e2e_tests (proceso " +
                                      std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << refused.advice;
        first.close();
    }
    unsetenv("VISOR_COM5");
    ::unlink(link.c_str());
    ::rmdir(folder);
}

// A device the user may not use: the advice names the group that owns it.
TEST_F(QtSerialPortTest, DeviceWithoutPermissionNamesTheGroupToJoin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the device to another group";
    char pattern[] = "/tmp/visor-perm-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ::chmod(folder.c_str(), 0755);
    const std::string device = folder + "/ttyUSB9";
    { std::ofstream{device}; }
    const struct group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout ? dialout->gr_gid : 20;
    const std::string groupName = dialout ? "dialout" : std::to_string(gid);
    ASSERT_EQ(::chown(device.c_str(), 0, gid), 0);
    ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
    setenv("VISOR_COM5", device.c_str(), 1);
    test::RunUnprivileged([&] {
        QtSerialPort denied;
        ASSERT_TRUE(denied.setPortNumber(5).ok());
        const PortStatus refused = denied.open();
        EXPECT_EQ(refused.number, ERR_PORT_UNAVAILABLE);
        EXPECT_EQ(refused.description, "Permiso denegado");
        EXPECT_NE(refused.advice.find("no está en el grupo \"" + groupName + "\""), std::string::npos)
            << refused.advice;
        EXPECT_NE(refused.advice.find(device), std::string::npos) << refused.advice;
    });
    unsetenv("VISOR_COM5");
    std::filesystem::remove_all(folder);
}

TEST_F(QtSerialPortTest, DiscardDropsWhatArrivedBefore) {
    openOnPty();
    pty.write({0x55, 0x56, 0x57});
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 3; }));  // now in Qt's own buffer
    pty.write({0x58});                                                 // still in the device
    ASSERT_TRUE(port.discardInput().ok());
    EXPECT_EQ(port.bytesWaiting(), 0);

    pty.write({0x01, 0x02});
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() >= 2; }));
    std::vector<std::uint8_t> received;
    ASSERT_TRUE(port.readAll(received).ok());
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0x01, 0x02}));
}

TEST_F(QtSerialPortTest, DeviceThatVanishesWhileOpenIsUnavailable) {
    openOnPty();
    pty.closeMaster();  // the other end goes away, as a USB adapter pulled out
    bool reported = false;
    waitUntil(
        [&] {
            reported = port.write({0x01}).number == ERR_PORT_UNAVAILABLE;
            return reported;
        },
        1000);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(port.isOpen());  // until the program closes it
    EXPECT_EQ(port.discardInput().number, ERR_PORT_UNAVAILABLE);
    EXPECT_TRUE(port.close().ok());
    EXPECT_FALSE(port.isOpen());
    // Other programs may make terminals meanwhile: the freed number may already be another's, also
    // between the look and the opening; only a number still free says what a missing device gives.
    if (!std::filesystem::exists(pty.slave())) {
        const PortStatus reopened = port.open();
        if (!std::filesystem::exists(pty.slave())) {
            EXPECT_EQ(reopened.number, ERR_PORT_UNAVAILABLE);
        }
        port.close();
    }
}

TEST_F(QtSerialPortTest, WaitSleepsUntilBytesArrive) {
    openOnPty();
    // A safety timer far away keeps a broken wait from hanging the test.
    bool expired = false;
    auto guard = loop.createTimer([&] { expired = true; });
    guard->setInterval(3000);

    std::thread controller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        pty.write({0xAA, 0x55});
    });
    const auto start = Clock::now();
    const double cpuBefore = CpuMs();
    int waits = 0;
    while (port.bytesWaiting() < 2 && !expired && waits < 100) {
        loop.waitForEvents();
        ++waits;
    }
    const double elapsed = MsSince(start);
    const double cpu = CpuMs() - cpuBefore;
    controller.join();

    EXPECT_EQ(port.bytesWaiting(), 2);
    EXPECT_FALSE(expired);
    EXPECT_GE(elapsed, 100.0);
    EXPECT_LT(elapsed, 1000.0);
    EXPECT_LT(waits, 10) << "the wait returned without an event";
    EXPECT_LT(cpu, 40.0) << "the wait used the CPU while sleeping";
}

class QtEventLoopTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    ViewRefresh views;
    QtEventLoop loop{views};
};

TEST_F(QtEventLoopTest, PreciseTimerTicksOnTimeAndRefreshesViews) {
    int refreshes = 0;
    views.add([&] { ++refreshes; });
    std::vector<double> ticks;
    const auto start = Clock::now();
    int refreshesAtTick = -1;
    auto timer = loop.createTimer([&] {
        ticks.push_back(MsSince(start));
        refreshesAtTick = refreshes;
    });
    timer->setInterval(200);
    EXPECT_EQ(timer->interval(), 200);
    while (ticks.size() < 2) loop.waitForEvents();
    timer->setInterval(0);

    // A precise timer never ticks early (a coarse one may, by up to 5 %). How late a tick comes
    // depends on the machine's load, so the upper bounds only catch a timer that is far off; a
    // late tick does not delay the next one, which stays on the 200 ms grid.
    EXPECT_GE(ticks[0], 199.0);
    EXPECT_LE(ticks[0], 300.0);
    EXPECT_GE(ticks[1], 399.0);
    EXPECT_LE(ticks[1], 500.0);
    EXPECT_GT(refreshes, refreshesAtTick);  // the views were refreshed after the tick
}

TEST_F(QtEventLoopTest, SetIntervalRestartsZeroStopsAndATimerMayEndInItsOwnTick) {
    int stoppedTicks = 0;
    auto stopped = loop.createTimer([&] { ++stoppedTicks; });
    stopped->setInterval(30);
    stopped->setInterval(0);
    EXPECT_EQ(stopped->interval(), 0);

    // Restarting the count: set again after 60 ms, the tick comes 100 ms after that.
    double tickAt = -1;
    const auto start = Clock::now();
    auto restarted = loop.createTimer([&] { tickAt = MsSince(start); });
    restarted->setInterval(100);
    bool restartDue = false;
    auto restarter = loop.createTimer([&] { restartDue = true; });
    restarter->setInterval(60);
    while (!restartDue) loop.waitForEvents();
    restarter->setInterval(0);
    tickAt = -1;  // on a loaded machine the first count may have run out before the restart
    restarted->setInterval(100);
    const double restartedAt = MsSince(start);

    // Destroyed from inside its own tick, as the message window's timer is.
    std::unique_ptr<Timer> selfEnding;
    int selfTicks = 0;
    selfEnding = loop.createTimer([&] {
        ++selfTicks;
        selfEnding.reset();
    });
    selfEnding->setInterval(20);

    while (tickAt < 0) loop.waitForEvents();
    restarted->setInterval(0);
    // Without the restart the tick would come about 40 ms after it; the upper bound allows for load.
    EXPECT_GE(tickAt - restartedAt, 98.0);
    EXPECT_LE(tickAt - restartedAt, 200.0);
    EXPECT_EQ(stoppedTicks, 0);
    EXPECT_EQ(selfTicks, 1);
    EXPECT_EQ(selfEnding, nullptr);
    loop.processEvents();  // the deferred deletion of the ended timer runs here without harm
    EXPECT_GE(loop.nowMs(), 150);
}

// ---- Ending the program removes the lock file QSerialPort made for the device ----

TEST(ProgramEnd, ShutdownRemovesThePortsLockFile) {
    EnsureQtApplication();
    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    setenv("VISOR_COM5", sim.path().c_str(), 1);
    char pattern[] = "/tmp/visor-e2e-end-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string directory = pattern;

    QtSerialPort serial;
    ViewRefresh views;
    QtEventLoop events{views};
    FakeDesktop desktop;  // its terminate throws instead of ending the test run
    VisorApp app(serial, events, desktop, directory);
    app.Start();
    app.link.port.SelectComPort(5);
    ASSERT_TRUE(serial.isOpen());
    const std::string lock = SerialLockFile(sim.path());
    EXPECT_FALSE(lock.empty()) << "no lock file for " << sim.path();

    EXPECT_THROW(app.Shutdown(), Terminated);
    EXPECT_FALSE(serial.isOpen());
    if (!lock.empty()) {
        EXPECT_NE(::access(lock.c_str(), F_OK), 0) << lock << " is still there";
    }
    EXPECT_TRUE(std::filesystem::exists(directory + "/visor.ini"));

    unsetenv("VISOR_COM5");
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace visor::test
