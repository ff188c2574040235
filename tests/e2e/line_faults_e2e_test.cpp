// Faults on the line, through the whole program's link: a VisorApp on QtSerialPort and QtEventLoop
// reads three panels of controller 1 (blocks 1, 2 and 3) from the simulated controller, which
// spoils its replies as each case asks. The traffic monitor tells what became of every exchange.
// The port is a symbolic link to the simulator's pseudo-terminal, so that a device that goes away
// can come back at the same path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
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

using Bytes = std::vector<std::uint8_t>;
using Outcomes = std::vector<TrafficOutcome>;

// Counts the requests the program writes, to stop the loop after a number of them.
class CountingPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        ++writes;
        if (onWrite) onWrite(bytes);
        return inner_.write(bytes);
    }
    std::size_t writes = 0;
    std::function<void(const Bytes&)> onWrite;
};

// The simulator's blocks 2 and 3 hold the low byte of each address; block 1 names the controller.
Bytes BlockContent(int block) {
    if (block == 1) {
        const std::string text = "PLC   1 simulado";
        return Bytes(text.begin(), text.end());
    }
    Bytes bytes;
    for (int k = 0; k < 16; ++k) bytes.push_back(static_cast<std::uint8_t>(16 * block + k));
    return bytes;
}

class LineFaults : public ::testing::Test {
protected:
    // The simulator with `options`, controller 1 at `baud`, and the program reading it.
    void start(std::vector<std::string> options, int baud = 4800) {
        EnsureQtApplication();
        char pattern[] = "/tmp/visor-faults-XXXXXX";
        directory = mkdtemp(pattern);
        device = directory + "/ttyPLC";
        simOptions = std::move(options);
        simOptions.insert(simOptions.begin(), {"--plc", "1@" + std::to_string(baud)});
        plugIn();
        setenv("VISOR_COM1", device.c_str(), 1);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();
        for (int p = 0; p < 3; ++p) {
            app->settings.panelStation[p] = 1;
            app->mainForm.addressing.SetAddressText(p, std::to_string(16 * (p + 1)));
        }
        app->link.frames.settings.baudRate = static_cast<std::int16_t>(baud);
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        app->link.traffic.Show();
    }
    ~LineFaults() override {
        app.reset();
        sim.reset();
        std::filesystem::remove_all(directory);
    }

    // A fresh simulator, its terminal at the port's path.
    void plugIn() {
        sim = std::make_unique<Plcsim>(simOptions);
        ASSERT_FALSE(sim->path().empty());
        std::filesystem::remove(device);
        std::filesystem::create_symlink(sim->path(), device);
    }
    // The simulator ends: its terminal goes away with it, as an adapter pulled out.
    void pullOut() {
        sim->Stop();
        std::filesystem::remove(device);
    }

    // "Recibir" until `requests` more requests went out, then "Detener".
    void receive(std::size_t requests) {
        const std::size_t until = port.writes + requests;
        port.onWrite = [this, until](const Bytes&) {
            if (port.writes >= until) app->link.acquisition.RequestStop();
        };
        const Watchdog guard(LOOP_WATCHDOG_MS,
                             [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
        app->link.acquisition.RunAcquisition();
        port.onWrite = nullptr;
    }

    void after(int ms, std::function<void()> action) { later.after(ms, std::move(action)); }

    Outcomes outcomes() const {
        Outcomes list;
        for (const auto& e : app->link.traffic.entries()) list.push_back(e.outcome);
        return list;
    }
    // panelData row p as bytes.
    Bytes panelBytes(int p) const {
        Bytes bytes;
        for (int k = 0; k < 16; ++k) bytes.push_back(static_cast<std::uint8_t>(app->panelData[p][k]));
        return bytes;
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort qtPort;
    CountingPort port{qtPort};
    FakeDesktop desktop;
    std::vector<std::string> simOptions;
    std::unique_ptr<Plcsim> sim;
    std::string directory;
    std::string device;
    std::unique_ptr<VisorApp> app;
    LaterActions later;
};

struct FaultCase {
    const char* name;
    std::vector<std::string> options;
    int timeoutExtraMs;
    Outcomes expected;  // of six exchanges, in order
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class SpoiledReplies : public LineFaults, public ::testing::WithParamInterface<FaultCase> {};

// Six exchanges (two rounds of the three panels); every good reply lands in its own panel and no
// bad one changes a panel.
TEST_P(SpoiledReplies, EachExchangeEndsAsExpected) {
    const FaultCase& c = GetParam();
    start(c.options);
    app->link.frames.settings.timeoutExtraMs = static_cast<std::int16_t>(c.timeoutExtraMs);
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 16; ++k) app->panelData[p][k] = 0xEE;
    receive(6);

    EXPECT_EQ(outcomes(), c.expected);
    const auto& entries = app->link.traffic.entries();
    const bool anyCorrect =
        std::find(c.expected.begin(), c.expected.end(), TRAFFIC_CORRECT) != c.expected.end();
    for (int p = 0; p < 3; ++p) {
        const Bytes expected = anyCorrect ? BlockContent(p + 1) : Bytes(16, 0xEE);
        EXPECT_EQ(panelBytes(p), expected) << "panel " << p;
    }
    for (const auto& e : entries) {
        if (e.outcome == TRAFFIC_CORRECT) {
            EXPECT_EQ(e.reply.size(), LONG_FRAME_LENGTH);
        }
    }
    EXPECT_TRUE(desktop.messages.empty());
}

constexpr TrafficOutcome OK = TRAFFIC_CORRECT;
constexpr TrafficOutcome BAD = TRAFFIC_BAD_CHECK;
constexpr TrafficOutcome NONE = TRAFFIC_TIMEOUT;

INSTANTIATE_TEST_SUITE_P(
    Line, SpoiledReplies,
    ::testing::Values(
        // One byte at a time, 4 ms apart: the reply is gathered across every byte boundary.
        FaultCase{"SplitAtEveryByte", {"--split", "4"}, 0, {OK, OK, OK, OK, OK, OK}},
        // The second copy is dropped with the rest of the input before the next request.
        FaultCase{"TwoRepliesAtOnce", {"--twice"}, 0, {OK, OK, OK, OK, OK, OK}},
        FaultCase{"WrongCheckThenGood", {"--corrupt-every", "2"}, 0, {OK, BAD, OK, BAD, OK, BAD}},
        // The first 20 bytes are taken as the reply: three bytes of garbage spoil every one.
        FaultCase{"GarbageBeforeTheReply", {"--garbage", "3"}, 0, {BAD, BAD, BAD, BAD, BAD, BAD}},
        FaultCase{"ExtraByte", {"--extra-byte"}, 0, {OK, OK, OK, OK, OK, OK}},
        // 1 to 8 random bytes 20 ms into the 200 ms pause after each reply.
        FaultCase{"BytesDuringThePause", {"--noise"}, 0, {OK, OK, OK, OK, OK, OK}},
        // About 190 ms of line time and lateness against a 300 ms timeout.
        FaultCase{"ReplyJustBeforeTheTimeout", {"--late", "100"}, 0, {OK, OK, OK, OK, OK, OK}},
        FaultCase{"Silence", {"--silent"}, -150, {NONE, NONE, NONE, NONE, NONE, NONE}}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// A reply 410 ms after its request, against a 300 ms timeout: the exchange fails, and the late
// reply arrives during the next exchange, whose request asked for another block. Only the check
// byte is verified, so it is taken for that request's reply: the monitor marks it, and the panel
// of that request shows the other block's bytes.
TEST_F(LineFaults, ReplyJustAfterTheTimeoutIsTakenForTheNextRequest) {
    start({"--late", "320"});
    receive(4);
    const auto& entries = app->link.traffic.entries();
    ASSERT_EQ(outcomes(), (Outcomes{NONE, TRAFFIC_OTHER_REPLY, TRAFFIC_OTHER_REPLY, TRAFFIC_OTHER_REPLY}));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].reply[2], entries[i - 1].request[2]) << i;  // the previous request's block
        EXPECT_NE(entries[i].reply[2], entries[i].request[2]) << i;
    }
    // The loop starts at panel 2 (block 2): panel 3 shows block 2, panel 1 block 3, panel 2 block 1.
    EXPECT_EQ(panelBytes(2), BlockContent(2));
    EXPECT_EQ(panelBytes(0), BlockContent(3));
    EXPECT_EQ(panelBytes(1), BlockContent(1));
    EXPECT_TRUE(desktop.messages.empty());
}

// A write the controller refuses, committed while the loop runs: the message, the panel back to
// monitoring, and the controller's bytes read back.
TEST_F(LineFaults, UnconfirmedWriteInTheLoopShowsTheMessageAndReadsBack) {
    start({"--no-confirm"});
    std::string shown;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (app->graphs.message.controls.window.visible) shown = app->graphs.message.controls.lbMsg;
    });
    probe.start(100);
    after(0, [this] {
        app->mainForm.editing.ToggleEdit(2);
        app->panelData[2][0] = 0x77;
        app->mainForm.editing.ToggleEdit(2);
    });
    receive(6);
    EXPECT_EQ(shown, "Error: El envío falló");
    EXPECT_EQ(app->settings.panelMode[2], MODE_IDLE);
    const Outcomes seen = outcomes();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TRAFFIC_NOT_CONFIRMED), 1);
    EXPECT_EQ(panelBytes(2), BlockContent(3));  // the controller kept its own bytes
}

// The device goes away at one moment of the loop and comes back at the same path a second later
// (after the failed write's two-second message, for a write), while the loop goes on failing its
// exchanges; then it reads again by itself, with no box.
enum class Moment { Idle, MidRead, MidWrite };
void PrintTo(Moment m, std::ostream* out) {
    *out << (m == Moment::Idle ? "idle" : m == Moment::MidRead ? "mid-read" : "mid-write");
}
class DeviceVanishes : public LineFaults, public ::testing::WithParamInterface<Moment> {};

TEST_P(DeviceVanishes, ReadingResumesWhenItComesBack) {
    start({});
    app->link.frames.settings.timeoutExtraMs = -150;  // the failed exchanges take 150 ms each
    const Moment moment = GetParam();
    bool returned = false;
    std::size_t writesAtReturn = 0;
    const auto comeBackLater = [&] {
        after(moment == Moment::MidWrite ? 2500 : 1000, [&] {
            plugIn();
            returned = true;
            writesAtReturn = port.writes;
        });
    };
    if (moment == Moment::Idle) {
        receive(3);
        pullOut();
        // The other end's hangup reaches the idle port.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(10000);
        }
        comeBackLater();
    }
    if (moment == Moment::MidWrite) {
        after(0, [this] {
            app->mainForm.editing.ToggleEdit(0);
            app->panelData[0][0] = 0x77;
            app->mainForm.editing.ToggleEdit(0);
        });
    }
    bool pulled = moment == Moment::Idle;
    port.onWrite = nullptr;
    const std::size_t stopAfter = 6;  // requests after the return
    const Watchdog guard(LOOP_WATCHDOG_MS,
                         [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
    port.onWrite = [&](const Bytes& request) {
        const bool wanted = moment == Moment::MidRead ? request[1] == CMD_READ_BLOCK && port.writes == 2
                                                      : request[1] == CMD_WRITE_BLOCK;
        if (!pulled && wanted) {
            pulled = true;
            // Well before the reply's 90 ms of line time.
            after(20, [&] {
                pullOut();
                comeBackLater();
            });
        }
        if (returned && port.writes >= writesAtReturn + stopAfter) app->link.acquisition.RequestStop();
    };
    app->link.acquisition.RunAcquisition();

    ASSERT_TRUE(returned);
    const Outcomes seen = outcomes();
    ASSERT_GE(seen.size(), 3u);
    // The exchanges after the return read again, each panel its own block.
    EXPECT_EQ(Outcomes(seen.end() - 3, seen.end()), (Outcomes{OK, OK, OK}));
    // Nothing meanwhile was taken for a reply it was not.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TRAFFIC_OTHER_REPLY), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), BAD), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(panelBytes(p), BlockContent(p + 1)) << p;
    // The failed reopening went to the error log once, not into boxes, nor a line per exchange.
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    EXPECT_LE(app->link.errorLog.controls.List1.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(app->settings.panelMode[p], MODE_IDLE) << p;
}

INSTANTIATE_TEST_SUITE_P(Line, DeviceVanishes,
                         ::testing::Values(Moment::Idle, Moment::MidRead, Moment::MidWrite),
                         [](const ::testing::TestParamInfo<Moment>& param) -> std::string {
                             switch (param.param) {
                                 case Moment::Idle:
                                     return "WhileIdle";
                                 case Moment::MidRead:
                                     return "MidRead";
                                 case Moment::MidWrite:
                                     return "MidWrite";
                             }
                             return "";
                         });

// Exchanges at 19200 bit/s with the shortest pause, each reply corrupted with a 1 % chance: the
// failed exchanges are exactly the corrupted replies, and every other one is correct.
TEST_F(LineFaults, SoakWithOnePercentCorruptionFailsExactlyTheCorruptedReplies) {
    start({"--corrupt", "1"}, 19200);
    app->link.frames.settings.delayExtraMs = -150;
    constexpr std::size_t EXCHANGES = 200;
    receive(EXCHANGES);
    const Outcomes seen = outcomes();
    ASSERT_EQ(seen.size(), EXCHANGES);
    ASSERT_EQ(sim->Stop(), 0);
    const std::string report = sim->restOfOutput();
    long corrupted = -1;
    long replies = -1;
    ASSERT_EQ(std::sscanf(report.c_str(), "corrupted %ld of %ld replies", &corrupted, &replies), 2) << report;
    EXPECT_EQ(replies, static_cast<long>(EXCHANGES));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), BAD), corrupted);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), OK), static_cast<long>(EXCHANGES) - corrupted);
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace visor::test
