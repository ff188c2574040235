// The whole program's link through the real serial port: a VisorApp on QtSerialPort and
// QtEventLoop, a pseudo-terminal, and the simulated controller answering at 4800 bit/s.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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

// Records every request the program writes and every reply it reads, to check which panel went
// out when and what the controller answered.
class RecordingPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    PortStatus readAll(std::vector<std::uint8_t>& out) override {
        const PortStatus status = inner_.readAll(out);
        if (!out.empty()) replies.push_back(out);
        return status;
    }
    PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        sent.push_back(bytes);
        if (onWrite) onWrite(sent.size());
        return inner_.write(bytes);
    }
    std::vector<Bytes> sent;
    std::vector<Bytes> replies;
    std::function<void(std::size_t)> onWrite;
};

// The long frames of controller `id` with `command`, in the order they went over the line.
std::vector<Bytes> FramesOf(const std::vector<Bytes>& frames, int id, int command) {
    std::vector<Bytes> found;
    for (const auto& f : frames)
        if (f.size() >= LONG_FRAME_LENGTH && f[0] == id && f[1] == command) found.push_back(f);
    return found;
}

// Data bytes 0..15 of a long frame.
Bytes DataOf(const Bytes& frame) { return Bytes(frame.begin() + 3, frame.begin() + 19); }

// 16 bytes counting up from `first`.
Bytes Counting(int first) {
    Bytes bytes;
    for (int k = 0; k < 16; ++k) bytes.push_back(static_cast<std::uint8_t>(first + k));
    return bytes;
}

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
            app->mainForm.addressing.SetAddressText(p, std::to_string(16 * (p + 1)));
        }
        app->link.frames.settings.baudRate = 4800;
        // The longest reply timeout: a reply takes about 90 ms of line time, and a loaded machine
        // must not turn a late answer into a failed read.
        app->link.frames.settings.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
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
        const Watchdog guard(LOOP_WATCHDOG_MS,
                             [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
        app->link.acquisition.RunAcquisition();
    }

    // The user's edit of panel p: "Enviar", the new bytes, "OK".
    void editAndCommit(int p, const Bytes& bytes) {
        app->mainForm.editing.ToggleEdit(p);
        setBytes(p, bytes);
        app->mainForm.editing.ToggleEdit(p);
    }
    void setBytes(int p, const Bytes& bytes) {
        for (int k = 0; k < 16; ++k) app->panelData[p][k] = bytes[k];
    }

    // Runs `action` `ms` from now in the event loop; a timer still waiting when the test ends dies with it.
    void after(int ms, std::function<void()> action) { later.after(ms, std::move(action)); }

    // Runs the user's steps STEP_MS apart, starting now, each noting whether it came while the
    // exchange of request number `onLine` still held the line (no later request, reply or pause
    // not over).
    void duringExchange(std::size_t onLine, const std::vector<std::function<void()>>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            after(static_cast<int>(i) * STEP_MS, [this, onLine, step = steps[i]] {
                stepsOnLine.push_back(recorder.sent.size() == onLine && app->link.frames.settings.busy);
                step();
            });
        }
    }
    // Well inside the 290 ms of a write and its pause at 4800 bit/s; timers expire in order, so a
    // step is never held up behind the end of that pause however loaded the machine.
    static constexpr int STEP_MS = 30;
    std::vector<bool> stepsOnLine;

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort qtPort;
    RecordingPort recorder{qtPort};
    SerialPort& port = recorder;
    FakeDesktop desktop;
    std::unique_ptr<Plcsim> sim;
    std::string directory;
    std::unique_ptr<VisorApp> app;
    LaterActions later;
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
    EXPECT_EQ(app->mainForm.controls.panels[1].grDatos.at(1, 2), "32");
    EXPECT_EQ(app->panelData[0][0], 'P');
    EXPECT_TRUE(desktop.messages.empty());
    for (const auto& panel : app->mainForm.controls.panels) EXPECT_EQ(panel.lbRx.colour, COLOUR_BACKGROUND);
}

TEST_F(AcquisitionEndToEnd, EditCommittedWhileRunningIsWrittenThenReadBack) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@4800"});
    // Panel 2 (index 1) is edited and committed while panel 3's read is on the line.
    bool committed = false;
    recorder.onWrite = [&](std::size_t count) {
        if (count == 2 && !committed) {
            app->mainForm.editing.ToggleEdit(1);
            for (int k = 0; k < 16; ++k) app->panelData[1][k] = static_cast<std::int16_t>(0xB0 + k);
            app->mainForm.editing.ToggleEdit(1);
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
    app->mainForm.editing.ToggleEdit(0);
    app->panelData[0][0] = 0x77;
    app->mainForm.editing.ToggleEdit(0);  // the loop is idle: the write goes out at once
    EXPECT_EQ(shown, "Error: El envío falló");
    EXPECT_FALSE(app->graphs.message.controls.window.visible);
    EXPECT_EQ(app->settings.panelMode[0], MODE_IDLE);
    receive(recorder.sent.size() + 3);  // panel 2, panel 3 (silent), panel 1 read back unchanged
    EXPECT_EQ(app->panelData[0][0], 'P');
}

// The loop runs; panel 2 is committed and, while its write waits for the reply, the user presses
// "Enviar", changes one byte and presses "OK". The panel stays pending and its next turn writes the
// new bytes: the controller ends up holding the second edit.
TEST_F(AcquisitionEndToEnd, CommitDuringThePanelsWriteIsWrittenOnItsNextTurn) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@4800"});
    const Bytes first = Counting(0xB0);
    Bytes second = first;
    second[5] = 0x5A;
    int pendingAfterFirstWrite = -1;
    std::size_t writes = 0;
    recorder.onWrite = [&](std::size_t count) {
        const Bytes& f = recorder.sent.back();
        if (writes == 1 && pendingAfterFirstWrite < 0) pendingAfterFirstWrite = app->settings.panelMode[1];
        if (f[0] != 2) return;
        if (f[1] == CMD_WRITE_BLOCK && ++writes == 1) {
            duringExchange(count, {[&] { app->mainForm.editing.ToggleEdit(1); },  // "Enviar"
                                   [&] { app->panelData[1][5] = 0x5A; },
                                   [&] { app->mainForm.editing.ToggleEdit(1); }});  // "OK"
        }
        // Panel 2's read after the second write reads back what the controller holds; then "Detener".
        if (f[1] == CMD_READ_BLOCK && writes == 2) app->link.acquisition.RequestStop();
    };
    after(0, [&] { editAndCommit(1, first); });                    // once the loop runs
    after(8000, [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
    app->link.acquisition.RunAcquisition();

    EXPECT_EQ(stepsOnLine, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(pendingAfterFirstWrite, MODE_WRITE_PENDING);
    const auto sentWrites = FramesOf(recorder.sent, 2, CMD_WRITE_BLOCK);
    ASSERT_EQ(sentWrites.size(), 2u);
    EXPECT_EQ(sentWrites[0][2], 2);  // block 2, addresses 32..47
    EXPECT_EQ(DataOf(sentWrites[0]), first);
    EXPECT_EQ(DataOf(sentWrites[1]), second);
    // Both confirmed, and the read after them returns the second edit from the controller's memory.
    const auto confirmations = FramesOf(recorder.replies, 2, CMD_WRITE_BLOCK);
    ASSERT_EQ(confirmations.size(), 2u);
    for (const auto& c : confirmations) EXPECT_EQ(c[3], WRITE_CONFIRMATION);
    ASSERT_FALSE(recorder.replies.empty());
    const Bytes& last = recorder.replies.back();
    ASSERT_EQ(FramesOf({last}, 2, CMD_READ_BLOCK).size(), 1u);
    EXPECT_EQ(DataOf(last), second);
    EXPECT_EQ(app->settings.panelMode[1], MODE_IDLE);
    EXPECT_FALSE(app->graphs.message.controls.window.visible);
}

// Panel 1 is committed while the loop runs, then its address and identifier spins are pressed
// before its turn: the panel moves at once, without a box, and its write lands in the block and
// controller the edit was made in; nothing of the block or controller it moved to is overwritten.
TEST_F(AcquisitionEndToEnd, APendingWriteStaysWithTheBlockItWasMadeIn) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@4800"});
    const Bytes edit = Counting(0xE0);
    recorder.onWrite = [&](std::size_t count) {
        if (count == 1) {
            duringExchange(count,
                           {[&] { editAndCommit(0, edit); }, [&] { app->mainForm.addressing.SpinX3Up(0); },
                            [&] { app->mainForm.addressing.SpinIdUp(0); }});
        }
        const Bytes& f = recorder.sent.back();
        // Panel 1's read after its write, of where it moved to; then "Detener".
        if (f[0] == 2 && f[1] == CMD_READ_BLOCK && f[2] == 4 &&
            !FramesOf(recorder.sent, 1, CMD_WRITE_BLOCK).empty())
            app->link.acquisition.RequestStop();
    };
    after(8000, [this] { app->link.acquisition.RequestStop(); });  // never hang a test run
    app->link.acquisition.RunAcquisition();

    EXPECT_EQ(stepsOnLine, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(app->settings.panelBase[0], 64);
    EXPECT_EQ(app->settings.panelStation[0], 2);
    std::vector<Bytes> writes;
    for (const auto& f : recorder.sent)
        if (f[1] == CMD_WRITE_BLOCK) writes.push_back(f);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Bytes(writes[0].begin(), writes[0].begin() + 3), (Bytes{1, CMD_WRITE_BLOCK, 1}));
    EXPECT_EQ(DataOf(writes[0]), edit);
    const auto confirmations = FramesOf(recorder.replies, 1, CMD_WRITE_BLOCK);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0][3], WRITE_CONFIRMATION);
    std::vector<Bytes> moved;
    for (const auto& f : FramesOf(recorder.replies, 2, CMD_READ_BLOCK))
        if (f[2] == 4) moved.push_back(f);
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(DataOf(moved.back()), edit);
}

// The loop is idle: panel 1's commit writes at once, and panel 3, edited and committed while that
// write waits for its reply, is written right after it, both without "Recibir".
TEST_F(AcquisitionEndToEnd, CommitDuringAnImmediateWriteIsWrittenRightAfterIt) {
    start({"--plc", "1@4800", "--plc", "2@4800", "--plc", "7@4800"});
    const Bytes panelOne = Counting(0xC0);
    const Bytes panelThree = Counting(0xD0);
    bool immediateDuringSteps = true;
    recorder.onWrite = [&](std::size_t count) {
        if (count != 1) return;
        duringExchange(count, {[&] { app->mainForm.editing.ToggleEdit(2); },  // "Enviar"
                               [&] { setBytes(2, panelThree); },
                               [&] {
                                   immediateDuringSteps = app->link.acquisition.state().immediateWrite &&
                                                          !app->link.acquisition.state().running;
                                   app->mainForm.editing.ToggleEdit(2);  // "OK"
                               }});
    };
    app->mainForm.editing.ToggleEdit(0);
    setBytes(0, panelOne);
    app->mainForm.editing.ToggleEdit(0);  // "OK": written before this returns, and what follows it too

    EXPECT_EQ(stepsOnLine, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(immediateDuringSteps);
    ASSERT_EQ(recorder.sent.size(), 2u);  // the two writes and nothing else
    const Bytes expectedHeads[] = {{1, CMD_WRITE_BLOCK, 1}, {7, CMD_WRITE_BLOCK, 3}};
    const Bytes* expectedData[] = {&panelOne, &panelThree};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Bytes(recorder.sent[i].begin(), recorder.sent[i].begin() + 3), expectedHeads[i]) << i;
        EXPECT_EQ(DataOf(recorder.sent[i]), *expectedData[i]) << i;
    }
    ASSERT_EQ(recorder.replies.size(), 2u);
    for (const auto& r : recorder.replies) EXPECT_EQ(r[3], WRITE_CONFIRMATION);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(app->settings.panelMode[p], MODE_IDLE) << p;
    EXPECT_TRUE(app->link.acquisition.isIdle());
    EXPECT_FALSE(app->graphs.message.controls.window.visible);

    // What the controller holds now, read back with one pass.
    recorder.onWrite = nullptr;
    app->link.acquisition.RunSinglePass();
    const auto panelOneReads = FramesOf(recorder.replies, 1, CMD_READ_BLOCK);
    const auto panelThreeReads = FramesOf(recorder.replies, 7, CMD_READ_BLOCK);
    ASSERT_EQ(panelOneReads.size(), 1u);
    ASSERT_EQ(panelThreeReads.size(), 1u);
    EXPECT_EQ(DataOf(panelOneReads[0]), panelOne);
    EXPECT_EQ(DataOf(panelThreeReads[0]), panelThree);
}

}  // namespace
}  // namespace visor::test
