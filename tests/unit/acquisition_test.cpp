// The acquisition loop on the simulated clock: slot order, lamps, writes and their confirmation.
#include "link/acquisition.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app_fixture.h"

namespace visor::test {
namespace {

class AcquisitionTest : public AppFixture {
protected:
    AcquisitionTest() {
        app.Start();  // no settings file: defaults, port closed
        port.open();
        for (int p = 0; p < 3; ++p) {
            app.settings.panelStation[p] = static_cast<std::int16_t>(p + 1);
            app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
        }
    }

    // Runs the loop until `stopAtMs` of simulated time.
    void runUntil(long long stopAtMs) {
        loop.schedule(stopAtMs, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    }

    struct Request {
        int id, command, block;
    };
    std::vector<Request> requests() const {
        std::vector<Request> out;
        for (const auto& f : port.sent) out.push_back({f.bytes[0], f.bytes[1], f.bytes[2]});
        return out;
    }

    // A slot task the test drives: it has work while `work` says so; `onServe` is what it does.
    struct ScriptedTask : SlotTask {
        std::function<bool()> work = [] { return true; };
        std::function<void(ExchangeServices&)> onServe = [](ExchangeServices&) {};
        bool hasWork() const override { return work(); }
        void serve(ExchangeServices& exchange) override { onServe(exchange); }
    };
    void install(int slot, ScriptedTask& task) { app.link.acquisition.setSlotTask(slot, &task); }
};

TEST_F(AcquisitionTest, ReadsPanelTwoThenThreeThenOneWithNoExtraPause) {
    runUntil(4 * 240 - 1);
    const auto r = requests();
    ASSERT_EQ(r.size(), 4u);
    const int expectedIds[] = {2, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].id, expectedIds[i]) << i;
        EXPECT_EQ(r[i].command, CMD_READ_BLOCK);
        EXPECT_EQ(r[i].block, expectedIds[i] - 1);
        // Each exchange costs the reply time plus the 200 ms pause and nothing more.
        EXPECT_EQ(port.sent[i].atMs, 240LL * i);
    }
}

TEST_F(AcquisitionTest, ReplyLandsInPanelDataAndGrid) {
    controller.blocks[2 * 256 + 1][0] = 0x41;
    controller.blocks[2 * 256 + 1][1] = 0x01;
    runUntil(100);
    EXPECT_EQ(app.panelData[1][0], 0x41);
    EXPECT_EQ(app.mainForm.controls.panels[1].grDatos.at(1, 2), "65");
    EXPECT_EQ(app.mainForm.controls.panels[1].grDatos.at(1, 3), "321");
}

TEST_F(AcquisitionTest, AReplyIsShownWhenItArrivesSoTheDrawingFillsThePause) {
    struct {
        std::vector<long long> lamps, sources;
    } times;
    Connection lamps =
        app.link.acquisition.blockExchanged.connect([&](int, bool) { times.lamps.push_back(loop.nowMs()); });
    Connection sources =
        app.link.acquisition.sourceReceived.connect([&](int) { times.sources.push_back(loop.nowMs()); });
    controller.blocks[2 * 256 + 1][0] = 0x41;
    // The grid as it stands in the middle of the first pause.
    std::string shownInPause;
    loop.schedule(140, [&] { shownInPause = app.mainForm.controls.panels[1].grDatos.at(1, 2); });
    runUntil(2 * 240 - 1);
    lamps.disconnect();
    sources.disconnect();
    // Replies come 40 ms after their requests; the pause of 200 ms follows.
    EXPECT_EQ(times.lamps, (std::vector<long long>{40, 280}));
    EXPECT_EQ(times.sources, (std::vector<long long>{40, 280}));
    EXPECT_EQ(shownInPause, "65");
    EXPECT_EQ(port.sent[1].atMs, 240);
}

TEST_F(AcquisitionTest, DisabledAndEditingPanelsCostNothing) {
    app.mainForm.SetPanelEnabled(1, false);
    app.settings.panelMode[2] = MODE_EDITING;
    runUntil(1000);
    // Only panel 1 is read, back to back: at 0, 240, 480, 720 and 960 ms.
    const auto r = requests();
    ASSERT_EQ(r.size(), 5u);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].id, 1);
        EXPECT_EQ(port.sent[i].atMs, 240LL * static_cast<long long>(i));
    }
}

TEST_F(AcquisitionTest, OnlyTheLastExchangedPanelHasItsLampLit) {
    controller.silent[3] = true;
    std::vector<std::array<int, 3>> seen;
    auto snapshot = [this, &seen] {
        seen.push_back({app.mainForm.controls.panels[0].lbRx.colour,
                        app.mainForm.controls.panels[1].lbRx.colour,
                        app.mainForm.controls.panels[2].lbRx.colour});
    };
    loop.schedule(250, snapshot);  // panel 2 read, panel 3 waiting for its reply
    loop.schedule(541, snapshot);  // panel 3 timed out
    loop.schedule(790, snapshot);  // panel 1 read
    runUntil(900);
    const int B = COLOUR_BACKGROUND, G = COLOUR_LIGHT_GREEN, R = COLOUR_LIGHT_RED;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::array<int, 3>{B, G, B}));
    EXPECT_EQ(seen[1], (std::array<int, 3>{B, B, R}));
    EXPECT_EQ(seen[2], (std::array<int, 3>{G, B, B}));
    // After the loop ends every lamp returns to the background.
    for (const auto& panel : app.mainForm.controls.panels) EXPECT_EQ(panel.lbRx.colour, B);
}

TEST_F(AcquisitionTest, EditCommittedWhileRunningIsWrittenOnTheNextTurnThenReadBack) {
    // Panel 2 (index 1) is edited at 100 ms and committed at 300 ms.
    loop.schedule(100, [this] { app.mainForm.editing.ToggleEdit(1); });
    loop.schedule(300, [this] {
        app.panelData[1][0] = 0x12;
        app.panelData[1][15] = 0x34;
        app.mainForm.editing.ToggleEdit(1);
    });
    runUntil(240 * 20);
    std::vector<int> panelTwo;
    for (const auto& f : port.sent)
        if (f.bytes[0] == 2) panelTwo.push_back(f.bytes[1]);
    // Twenty exchanges, every third one panel 2's: read, the write on the first turn after the
    // commit, then reads again.
    ASSERT_EQ(panelTwo.size(), 7u);
    EXPECT_EQ(panelTwo[0], CMD_READ_BLOCK);
    EXPECT_EQ(panelTwo[1], CMD_WRITE_BLOCK);
    for (size_t i = 2; i < panelTwo.size(); ++i) EXPECT_EQ(panelTwo[i], CMD_READ_BLOCK) << i;
    const auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes[3], 0x12);
    EXPECT_EQ(writes[0].bytes[18], 0x34);
    EXPECT_EQ(controller.blocks[2 * 256 + 1][0], 0x12);
    EXPECT_EQ(app.settings.panelMode[1], MODE_IDLE);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(AcquisitionTest, UnconfirmedWriteShowsTheMessageWindowAndReturnsToMonitoring) {
    controller.confirmWrites = false;
    app.settings.panelMode[1] = MODE_WRITE_PENDING;
    app.panelData[1][3] = 99;
    bool shown = false;
    std::string text;
    loop.schedule(240 + 1000, [&] {
        shown = app.graphs.message.controls.window.visible;
        text = app.graphs.message.controls.lbMsg;
    });
    runUntil(240 + 2000 + 240 * 2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(text, "Error: El envío falló");
    EXPECT_FALSE(app.graphs.message.controls.window.visible);
    EXPECT_EQ(app.settings.panelMode[1], MODE_IDLE);
    // The edited byte stays until the next read of the panel replaces it.
    EXPECT_EQ(app.panelData[1][3], 99);
}

TEST_F(AcquisitionTest, CommitWhileIdleWritesAtOnceAndCannotNestTheLoop) {
    app.mainForm.editing.ToggleEdit(0);
    app.panelData[0][0] = 7;
    // "Recibir" pressed while the immediate write waits for its reply.
    loop.scheduleIn(10, [this] { app.link.acquisition.RunAcquisition(); });
    app.mainForm.editing.ToggleEdit(0);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].bytes[1], CMD_WRITE_BLOCK);
    EXPECT_EQ(controller.blocks[1 * 256 + 0][0], 7);
    EXPECT_EQ(app.settings.panelMode[0], MODE_IDLE);
    EXPECT_TRUE(app.link.acquisition.isIdle());
}

TEST_F(AcquisitionTest, EditingAgainDuringAWriteKeepsTheNewEdit) {
    app.settings.panelMode[1] = MODE_WRITE_PENDING;
    loop.schedule(10, [this] { app.mainForm.editing.ToggleEdit(1); });  // "Enviar" while the write waits
    runUntil(200);
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(app.settings.panelMode[1], MODE_EDITING);
    EXPECT_EQ(app.mainForm.controls.panels[1].cmdEnvio.caption, "OK");
}

// "Enviar", an edit and "OK" while the loop's write of the same panel waits for its reply.
TEST_F(AcquisitionTest, CommitDuringTheLoopsWriteIsSentOnTheNextTurn) {
    app.mainForm.editing.ToggleEdit(1);
    app.panelData[1][0] = 0x11;
    loop.schedule(0, [this] { app.mainForm.editing.ToggleEdit(1); });  // committed as the loop starts
    loop.schedule(10, [this] {
        app.mainForm.editing.ToggleEdit(1);
        app.panelData[1][0] = 0x55;
        app.mainForm.editing.ToggleEdit(1);
    });
    runUntil(240 * 6 - 1);
    const auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes[3], 0x11);
    EXPECT_EQ(writes[1].bytes[3], 0x55);
    EXPECT_EQ(writes[1].atMs, 3 * 240);  // panel 2's next turn
    EXPECT_EQ(controller.blocks[2 * 256 + 1][0], 0x55);
    EXPECT_EQ(app.settings.panelMode[1], MODE_IDLE);
}

// The same while the loop is idle, and a commit of another panel during an immediate write:
// each is sent right after the write on the line, without waiting for "Recibir".
TEST_F(AcquisitionTest, CommitsDuringAnImmediateWriteAreSentRightAfterIt) {
    struct Case {
        const char* name;
        int secondPanel;
    };
    for (const Case& c : {Case{"same panel", 0}, Case{"other panel", 2}}) {
        SCOPED_TRACE(c.name);
        port.sent.clear();
        app.mainForm.editing.ToggleEdit(0);
        app.panelData[0][0] = 7;
        loop.scheduleIn(10, [this, c] {
            app.mainForm.editing.ToggleEdit(c.secondPanel);  // "Enviar": into edit mode
            app.panelData[c.secondPanel][0] = 9;
            app.mainForm.editing.ToggleEdit(c.secondPanel);
        });
        app.mainForm.editing.ToggleEdit(0);
        const auto writes = sentWith(CMD_WRITE_BLOCK);
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].bytes[0], 1);
        EXPECT_EQ(writes[1].bytes[0], c.secondPanel + 1);
        EXPECT_EQ(writes[1].bytes[3], 9);
        EXPECT_EQ(controller.blocks[(c.secondPanel + 1) * 256 + 16 * c.secondPanel / 16][0], 9);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(app.settings.panelMode[p], MODE_IDLE) << p;
        EXPECT_TRUE(app.link.acquisition.isIdle());
    }
}

// Panels 1 and 2 show the same block; panel 2 is committed first, panel 1 later. Panel 1's turn
// comes first, but the controller must keep the later commit: the writes go out in commit order.
TEST_F(AcquisitionTest, TwoPanelsOnOneBlockAreWrittenInCommitOrder) {
    for (int p : {0, 1}) {
        app.settings.panelStation[p] = 1;
        app.settings.panelBase[p] = 0;
    }
    const auto commit = [this](int p, std::int16_t value) {
        app.mainForm.editing.ToggleEdit(p);
        for (int k = 0; k < 16; ++k) app.panelData[p][k] = value;
        app.mainForm.editing.ToggleEdit(p);
    };
    loop.schedule(10, [&] { commit(1, 0x22); });   // while panel 2's read is on the line
    loop.schedule(300, [&] { commit(0, 0x11); });  // while panel 3's is
    runUntil(240 * 5);
    const auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes[3], 0x22);
    EXPECT_EQ(writes[1].bytes[3], 0x11);
    EXPECT_EQ(writes[0].atMs, 2 * 240);  // both at panel 1's turn
    EXPECT_EQ(controller.blocks[1 * 256 + 0][0], 0x11);
    for (int p : {0, 1}) EXPECT_EQ(app.settings.panelMode[p], MODE_IDLE) << p;
}

// A commit that "Detener" left unwritten shows on the panel's lamp, and a later commit made while
// idle sends it first, in the order the two were committed.
TEST_F(AcquisitionTest, AWriteHeldByDetenerShowsAndGoesOutBeforeALaterCommit) {
    for (int p : {0, 2}) {
        app.settings.panelStation[p] = 1;
        app.settings.panelBase[p] = 0;
    }
    loop.schedule(10, [this] {
        app.mainForm.editing.ToggleEdit(0);
        app.panelData[0][0] = 0x33;
        app.mainForm.editing.ToggleEdit(0);
    });
    runUntil(300);  // stopped before panel 1's turn
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
    EXPECT_EQ(app.settings.panelMode[0], MODE_WRITE_PENDING);
    EXPECT_EQ(app.mainForm.controls.panels[0].lbRx.colour, COLOUR_YELLOW);
    EXPECT_EQ(app.mainForm.controls.panels[1].lbRx.colour, COLOUR_BACKGROUND);
    EXPECT_EQ(app.link.acquisition.PendingWrites(), std::vector<int>{0});

    app.mainForm.editing.ToggleEdit(2);
    app.panelData[2][0] = 0x44;
    app.mainForm.editing.ToggleEdit(2);  // idle: written at once, the held one first
    const auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes[3], 0x33);
    EXPECT_EQ(writes[1].bytes[3], 0x44);
    EXPECT_EQ(controller.blocks[1 * 256 + 0][0], 0x44);
    EXPECT_TRUE(app.link.acquisition.PendingWrites().empty());
}

// In edit mode the spins move the panel, and "OK" writes to the block and controller shown when it
// is pressed; a commit waiting for its turn goes where it was made, whatever the spins do after.
TEST_F(AcquisitionTest, AWriteGoesToTheBlockAndControllerShownAtTheCommit) {
    MainForm& form = app.mainForm;
    // Edit mode with the loop idle: "Enviar", an edit, the spins, "OK".
    form.editing.ToggleEdit(0);
    app.panelData[0][0] = 0x21;
    form.addressing.SpinUp(0);
    form.addressing.SpinX3Up(0);
    form.addressing.SpinIdUp(0);
    form.addressing.SpinIdUp(0);
    form.editing.ToggleEdit(0);
    auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes[0], 3);  // Id 1 + 2
    EXPECT_EQ(writes[0].bytes[2], 4);  // 0 + 16 + 48: block 4
    EXPECT_EQ(writes[0].bytes[3], 0x21);
    EXPECT_EQ(controller.blocks[3 * 256 + 4][0], 0x21);

    // Committed while the loop runs, before the panel's turn; the spins move on meanwhile.
    port.sent.clear();
    form.addressing.SetAddressText(1, "96");  // panel 2: Id 2, block 6
    loop.schedule(10, [&] {
        form.editing.ToggleEdit(1);
        app.panelData[1][0] = 0x42;
        form.editing.ToggleEdit(1);
        for (int tick = 0; tick < 5; ++tick) {
            form.addressing.SpinDown(1);
            form.addressing.SpinIdUp(1);
        }
    });
    runUntil(240 * 9);
    writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes[0], 2);
    EXPECT_EQ(writes[0].bytes[2], 6);
    EXPECT_EQ(writes[0].bytes[3], 0x42);
    EXPECT_EQ(controller.blocks[2 * 256 + 6][0], 0x42);
    EXPECT_EQ(controller.blocks[7 * 256 + 1][0], 0);  // nothing where the spins went
    // After the write the panel reads what it now shows.
    const auto reads = sentWith(CMD_READ_BLOCK);
    EXPECT_TRUE(std::any_of(reads.begin(), reads.end(),
                            [](const SentFrame& f) { return f.bytes[0] == 7 && f.bytes[2] == 1; }));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(app.settings.panelMode[1], MODE_IDLE);
}

// The yellow lamp of a held write goes out whenever the write goes away: sent by a later commit,
// dropped by "Cancelar", sent at the end.
TEST_F(AcquisitionTest, TheWritePendingLampGoesOutWithTheWrite) {
    MainForm& form = app.mainForm;
    const auto lamp = [&](int p) { return form.controls.panels[p].lbRx.colour; };
    const auto commitAndStop = [&](int p) {
        loop.schedule(loop.nowMs() + 10, [&form, p] {
            form.editing.ToggleEdit(p);
            form.editing.ToggleEdit(p);
        });
        loop.schedule(loop.nowMs() + 20, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
        ASSERT_EQ(app.settings.panelMode[p], MODE_WRITE_PENDING);
        ASSERT_EQ(lamp(p), COLOUR_YELLOW);
    };

    commitAndStop(0);
    form.editing.ToggleEdit(0);  // "Enviar": editing again, nothing held
    EXPECT_EQ(lamp(0), COLOUR_BACKGROUND);
    form.editing.CancelEdit(0);
    EXPECT_EQ(lamp(0), COLOUR_BACKGROUND);
    EXPECT_TRUE(app.link.acquisition.PendingWrites().empty());

    commitAndStop(2);
    form.editing.ToggleEdit(2);
    form.editing.ToggleEdit(2);  // "OK" with the loop idle: sent at once
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(lamp(2), COLOUR_BACKGROUND);

    // At the end: one write confirmed, one not; the question comes back for the one left.
    commitAndStop(0);
    commitAndStop(1);
    controller.silent[2] = true;
    desktop.questionAnswers = {Answer::Yes, Answer::Cancel};
    app.Shutdown();
    EXPECT_EQ(lamp(0), COLOUR_BACKGROUND);
    EXPECT_EQ(lamp(1), COLOUR_YELLOW);
    EXPECT_EQ(app.link.acquisition.PendingWrites(), std::vector<int>{1});
}

// "Sí: enviar y salir" and the controller does not confirm: the program asks again and keeps the
// edit, with its block and controller; once it is confirmed the program ends.
TEST_F(AcquisitionTest, AWriteThatFailsAtTheEndIsAskedForAgain) {
    MainForm& form = app.mainForm;
    form.editing.ToggleEdit(1);
    app.panelData[1][5] = 0x77;
    loop.schedule(10, [&] {
        form.editing.ToggleEdit(1);
        form.addressing.SpinUp(1);  // moved after the commit
        app.link.acquisition.RequestStop();
    });
    app.link.acquisition.RunAcquisition();
    ASSERT_EQ(app.link.acquisition.PendingWrites(), std::vector<int>{1});

    controller.confirmWrites = false;
    desktop.questionAnswers = {Answer::Yes, Answer::Yes, Answer::Cancel};
    app.Shutdown();  // returns: not ended
    EXPECT_EQ(desktop.questions.size(), 3u);
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 2u);
    EXPECT_EQ(app.settings.panelMode[1], MODE_WRITE_PENDING);
    EXPECT_EQ(form.controls.panels[1].lbRx.colour, COLOUR_YELLOW);

    controller.confirmWrites = true;
    desktop.questionAnswers = {Answer::Yes};
    EXPECT_THROW(app.Shutdown(), Terminated);
    const auto writes = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writes.size(), 3u);
    for (const auto& w : writes) {
        EXPECT_EQ(w.bytes[0], 2);
        EXPECT_EQ(w.bytes[2], 1);  // panel 2's block when it was committed, not the spun one
        EXPECT_EQ(w.bytes[3 + 5], 0x77);
    }
    EXPECT_EQ(controller.blocks[2 * 256 + 1][5], 0x77);
}

// The loop was running at "Sí": it stops, the write fails, and the question comes back.
TEST_F(AcquisitionTest, AWriteThatFailsAfterTheLoopStoppedIsAskedForAgain) {
    controller.confirmWrites = false;
    loop.schedule(10, [this] {
        app.mainForm.editing.ToggleEdit(0);
        app.mainForm.editing.ToggleEdit(0);
        desktop.questionAnswers = {Answer::Yes, Answer::Cancel};
        app.Shutdown();
    });
    loop.schedule(5000, [this] { app.link.acquisition.RequestStop(); });  // never hang
    app.link.acquisition.RunAcquisition();
    loop.runUntil(loop.nowMs() + 3000);  // the write, its failure message, the question again
    EXPECT_EQ(desktop.questions.size(), 2u);
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(app.link.acquisition.PendingWrites(), std::vector<int>{0});
}

// Ended by a signal with a committed edit not sent: one line on standard error names it.
TEST_F(AcquisitionTest, ASignalWithAHeldWriteSaysWhatWasNotSent) {
    EXPECT_EQ(app.UnsentWritesLine(), "");
    for (int p : {0, 2}) {
        loop.schedule(loop.nowMs() + 10, [this, p] {
            app.mainForm.editing.ToggleEdit(p);
            for (int k = 0; k < 16; ++k) app.panelData[p][k] = static_cast<std::int16_t>(p * 16 + k);
            app.mainForm.editing.ToggleEdit(p);
            app.link.acquisition.RequestStop();
        });
        app.link.acquisition.RunAcquisition();
    }
    app.mainForm.addressing.SpinUp(2);  // the line names where the write would have gone
    testing::internal::CaptureStderr();
    EXPECT_THROW(app.EndOnSignal(), Terminated);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        said,
        "visor: terminado sin enviar los envíos pendientes de los paneles 1 (Id 1, dirección 0: 00 01 02 "
        "03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F) y 3 (Id 3, dirección 32: 20 21 22 23 24 25 26 27 28 29 "
        "2A 2B 2C 2D 2E 2F)\n");
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
}

// "Salir" with a committed edit not written yet: Cancelar goes back, No ends without it, Sí sends
// it and then ends.
TEST_F(AcquisitionTest, EndingWithAWritePendingAsksFirst) {
    loop.schedule(10, [this] {
        app.mainForm.editing.ToggleEdit(0);
        app.panelData[0][0] = 0x5A;
        app.mainForm.editing.ToggleEdit(0);
    });
    runUntil(300);
    ASSERT_EQ(app.settings.panelMode[0], MODE_WRITE_PENDING);

    desktop.questionAnswers = {Answer::Cancel};
    app.Shutdown();  // back to the program
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(
        desktop.questions[0].text,
        "El panel 1 tiene un envío pendiente.\r\n¿Enviar antes de salir?\r\n\r\nSí: enviar y salir. No: "
        "salir sin enviar. Cancelar: volver.");
    EXPECT_EQ(desktop.questions[0].title, "Salir");
    EXPECT_EQ(desktop.questions[0].defaultButton, Answer::Yes);
    EXPECT_EQ(app.settings.panelMode[0], MODE_WRITE_PENDING);

    desktop.questionAnswers = {Answer::No};
    EXPECT_THROW(app.Shutdown(), Terminated);
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());

    port.open();  // the end closed it; here the program goes on
    desktop.questionAnswers = {Answer::Yes};
    EXPECT_THROW(app.Shutdown(), Terminated);
    ASSERT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(controller.blocks[1 * 256 + 0][0], 0x5A);
}

// Sí while the loop runs: the loop stops, the write goes out, then the program ends.
TEST_F(AcquisitionTest, EndingWhileTheLoopRunsSendsThePendingWriteFirst) {
    loop.schedule(10, [this] {
        app.mainForm.editing.ToggleEdit(0);
        app.panelData[0][0] = 0x6B;
        app.mainForm.editing.ToggleEdit(0);
        desktop.questionAnswers = {Answer::Yes};
        app.Shutdown();  // the end comes once the loop has stopped
    });
    loop.schedule(5000, [this] { app.link.acquisition.RequestStop(); });  // never hang
    app.link.acquisition.RunAcquisition();
    EXPECT_LT(loop.nowMs(), 5000);
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
    EXPECT_THROW(loop.runUntil(loop.nowMs() + 100), Terminated);
    ASSERT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(controller.blocks[1 * 256 + 0][0], 0x6B);
}

TEST_F(AcquisitionTest, ReplyArrivingAfterEditingStartedDoesNotOverwriteTheEdit) {
    controller.blocks[2 * 256 + 1][0] = 0x11;
    loop.schedule(10, [this] {  // panel 2's read is on the line
        app.mainForm.editing.ToggleEdit(1);
        app.panelData[1][0] = 0x99;
    });
    runUntil(100);
    EXPECT_EQ(app.panelData[1][0], 0x99);
    EXPECT_EQ(app.settings.panelMode[1], MODE_EDITING);
}

TEST_F(AcquisitionTest, SinglePassServesEverySlotOnceAndEnds) {
    std::vector<int> served;
    ScriptedTask search, fill;
    search.onServe = [&](ExchangeServices& e) { served.push_back(e.currentSlot()); };
    fill.onServe = search.onServe;
    install(SLOT_SEARCH, search);
    install(SLOT_MEMORY_FILL, fill);
    app.link.acquisition.RunSinglePass();
    const auto r = requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].id, 2);
    EXPECT_EQ(r[1].id, 3);
    EXPECT_EQ(r[2].id, 1);
    EXPECT_EQ(served, (std::vector<int>{SLOT_SEARCH, SLOT_MEMORY_FILL}));
    EXPECT_TRUE(app.link.acquisition.isIdle());
    EXPECT_FALSE(app.link.acquisition.singlePass);
    EXPECT_FALSE(app.mainForm.controls.cmdDetener.enabled);
    for (const auto& panel : app.mainForm.controls.panels) EXPECT_EQ(panel.lbRx.colour, COLOUR_BACKGROUND);
}

TEST_F(AcquisitionTest, SinglePassChosenWhileRunningStartsNoSecondLoop) {
    loop.schedule(100, [this] { app.link.acquisition.RunSinglePass(); });
    runUntil(1000);
    EXPECT_FALSE(app.link.acquisition.singlePass);
    for (size_t i = 1; i < port.sent.size(); ++i) EXPECT_EQ(port.sent[i].atMs - port.sent[i - 1].atMs, 240);
}

TEST_F(AcquisitionTest, SinglePassStoppedEarlyLeavesTheNextRunContinuous) {
    loop.schedule(100, [this] { app.link.acquisition.RequestStop(); });
    app.link.acquisition.RunSinglePass();
    EXPECT_FALSE(app.link.acquisition.singlePass);
    EXPECT_TRUE(app.link.acquisition.isIdle());
    port.sent.clear();
    // Well beyond one pass (three exchanges of 240 ms): the loop keeps going until stopped.
    runUntil(loop.nowMs() + 10 * 240);
    EXPECT_GE(port.sent.size(), 9u);
}

TEST_F(AcquisitionTest, ControlsFollowTheLoop) {
    bool recibirWhileRunning = true, detenerWhileRunning = false;
    loop.schedule(50, [&] {
        recibirWhileRunning =
            app.mainForm.controls.cmdRecibir.enabled || app.mainForm.controls.menus.mnRecibir.enabled;
        detenerWhileRunning =
            app.mainForm.controls.cmdDetener.enabled && app.mainForm.controls.menus.mnDetener.enabled;
    });
    runUntil(100);
    EXPECT_FALSE(recibirWhileRunning);
    EXPECT_TRUE(detenerWhileRunning);
    EXPECT_TRUE(app.mainForm.controls.cmdRecibir.enabled);
    EXPECT_FALSE(app.mainForm.controls.menus.mnDetener.enabled);
    EXPECT_FALSE(app.link.acquisition.stopRequested);
}

TEST_F(AcquisitionTest, RecibirAfterDetenerStartsAgainWithPanelTwo) {
    runUntil(2 * 240 - 1);  // panels 2 and 3
    port.sent.clear();
    runUntil(loop.nowMs() + 240 - 1);
    const auto r = requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 2);
}

TEST_F(AcquisitionTest, ATaskThatFailsIsLoggedAndTheLoopGoesOn) {
    int failures = 0;
    ScriptedTask fill;
    fill.work = [&] { return failures == 0; };
    fill.onServe = [&](ExchangeServices&) {
        ++failures;
        throw std::runtime_error("disco lleno");
    };
    install(SLOT_MEMORY_FILL, fill);
    runUntil(240 * 6 - 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(port.sent.size(), 6u);  // the panels kept their turns
    ASSERT_EQ(app.link.errorLog.controls.List1.size(), 1u);
    EXPECT_NE(app.link.errorLog.controls.List1[0].find("disco lleno"), std::string::npos);
    EXPECT_TRUE(app.link.acquisition.isIdle());
    EXPECT_FALSE(app.mainForm.controls.cmdDetener.enabled);
}

// With the port closed every send fails. The loop shows the box once and logs the repeats, so
// that "Detener" can be pressed; a new start shows it again; an immediate write always does.
TEST_F(AcquisitionTest, ASendFailureRepeatedByTheLoopShowsOneBoxAndLogsTheRest) {
    port.close();
    const std::string line = "Error Nº " + std::to_string(ERR_PORT_NOT_OPEN) + " en línea 0 del módulo Tx.";
    const long long timeout = BASE_TIMEOUT_MS;  // no reply ever comes
    runUntil(5 * timeout - 1);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, line);
    EXPECT_EQ(app.link.errorLog.controls.List1, std::vector<std::string>(4, line));

    runUntil(loop.nowMs() + timeout - 1);  // "Recibir" again
    EXPECT_EQ(desktop.messages.size(), 2u);

    for (int commit = 0; commit < 2; ++commit) {  // the loop is idle: each write shows its box
        app.mainForm.editing.ToggleEdit(0);
        app.mainForm.editing.ToggleEdit(0);
    }
    EXPECT_EQ(desktop.messages.size(), 4u);
}

TEST_F(AcquisitionTest, TheBoxComesBackAfterAnExchangeSucceeded) {
    port.writeFailure = {ERR_PORT_IO, "falla de escritura"};
    loop.schedule(2 * BASE_TIMEOUT_MS + 10, [this] { port.writeFailure = {}; });  // the line recovers
    loop.schedule(4 * BASE_TIMEOUT_MS, [this] { port.writeFailure = {ERR_PORT_IO, "falla de escritura"}; });
    runUntil(6 * BASE_TIMEOUT_MS);
    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_FALSE(app.link.errorLog.controls.List1.empty());
}

TEST_F(AcquisitionTest, StopDuringAMemoryTaskTakesEffectAfterIt) {
    bool requested = true;
    ScriptedTask save;
    save.work = [&] { return requested; };
    save.onServe = [&](ExchangeServices&) {
        loop.runUntil(loop.nowMs() + 5000);  // a long task; "Detener" pressed inside it
        requested = false;
    };
    install(SLOT_MEMORY_SAVE, save);
    app.mainForm.SetPanelEnabled(0, false);
    app.mainForm.SetPanelEnabled(1, false);
    app.mainForm.SetPanelEnabled(2, false);
    loop.schedule(10, [this] { app.link.acquisition.RequestStop(); });
    app.link.acquisition.RunAcquisition();
    EXPECT_FALSE(requested);
    EXPECT_GE(loop.nowMs(), 5000);
}

TEST_F(AcquisitionTest, NothingToServeSleepsInsteadOfSpinning) {
    for (int p = 0; p < 3; ++p) app.mainForm.SetPanelEnabled(p, false);
    runUntil(10000);  // only the graph timer ticks, once a second
    EXPECT_TRUE(port.sent.empty());
    EXPECT_LE(loop.waitCount(), 12);
    EXPECT_LE(loop.processCount(), 12 * SLOT_COUNT + SLOT_COUNT);
}

TEST_F(AcquisitionTest, GraphOwnChannelAndPeripheralStatusUsePanelOnesController) {
    app.mainForm.addressing.LinkGraph(GRAPH_LINK_OWN);
    app.files.peripheral.chkGetMirax = true;
    for (int p = 1; p < 3; ++p) app.mainForm.SetPanelEnabled(p, false);
    app.mainForm.SetPanelEnabled(0, false);
    controller.blocks[1 * 256 + 0x80][6] = 0xAA;
    app.link.acquisition.RunSinglePass();
    const auto r = requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].command, CMD_GRAPH_CHANNEL);
    EXPECT_EQ(r[0].id, 1);
    EXPECT_EQ(r[1].command, CMD_READ_BLOCK);
    EXPECT_EQ(r[1].block, PERIPHERAL_STATUS_BLOCK);
    EXPECT_EQ(r[1].id, 1);
    EXPECT_EQ(app.panelData[SOURCE_PERIPHERAL_STATUS][6], 0xAA);
}

}  // namespace
}  // namespace visor::test
