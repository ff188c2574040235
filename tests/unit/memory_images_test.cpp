// The memory window and its tasks on the simulated clock, against a controller with both memory
// spaces: block order and commands, retries, cancelling, progress, the image files and their
// questions, and the fill value boxes.
#include "files/memory_images.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app_fixture.h"
#include "platform/stored_files.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A controller with the main space (commands 11 and 10) and the second space (27 and 26).
struct TwoSpaceController {
    // Each space has 256 blocks of 16 bytes, 4096 in all, so block b starts at b * 16.
    std::array<std::uint8_t, 4096> main{};
    std::array<std::uint8_t, 4096> second{};
    // Exchanges of (command, block) left unanswered before it answers again; -1 never answers.
    std::map<std::pair<int, int>, int> unanswered;
    // When false, a write is still answered, but nothing is stored and the reply lacks the
    // confirming byte. This is a different failure from silence, which `unanswered` produces.
    bool confirmWrites = true;

    // The two spaces get different patterns, beginning 3, 10, 17 and 5, 18, 31, so that data from
    // the wrong space shows. Neighbouring blocks differ too, which exposes a block put in its
    // neighbour's place. Both patterns repeat after 256 bytes, so blocks 16 apart in one space are
    // equal.
    TwoSpaceController() {
        for (int a = 0; a < 4096; ++a) {
            main[a] = static_cast<std::uint8_t>(a * 7 + 3);
            second[a] = static_cast<std::uint8_t>(a * 13 + 5);
        }
    }

    // Plays the controller for one request. A long frame has 20 bytes: station, command, block, 16
    // of data and a check byte. A short one has no block number and carries 4 data bytes, so it
    // works on the start of block 0. An empty result means the controller stayed silent.
    std::optional<Reply> answer(const Bytes& request) {
        const bool isLong = request.size() == 20;
        const int command = request[1];
        const int block = isLong ? request[2] : 0;
        // A positive count goes down by one with each silence and the block answers once it
        // reaches 0. A count of -1 is left as it is, so that block stays silent for good.
        if (auto it = unanswered.find({command, block}); it != unanswered.end() && it->second != 0) {
            if (it->second > 0) --it->second;
            return std::nullopt;
        }
        const int first = isLong ? 3 : 2;
        const int count = isLong ? 16 : 4;
        // The reply begins as the request without its check byte, so station, command and, in a
        // long frame, the block come back unchanged. The data part is then altered below and a new
        // check byte computed.
        Bytes reply(request.begin(), request.end() - 1);
        auto& space = (command == CMD_READ_BLOCK_HIGH || command == CMD_WRITE_BLOCK_HIGH) ? second : main;
        if (command == CMD_WRITE_BLOCK || command == CMD_WRITE_BLOCK_HIGH) {
            if (confirmWrites)
                std::copy(request.begin() + first, request.begin() + first + count, &space[block * 16]);
            // The first data byte carries the verdict on a write; the remaining ones echo what was
            // sent.
            reply[first] = confirmWrites ? 0xAA : 0x00;
        } else {
            std::copy(&space[block * 16], &space[block * 16] + count, reply.begin() + first);
        }
        return Reply{WithCheckByte(reply), 20};
    }
};

// A whole application of its own, for a test body run as an ordinary user.
struct LoneApp {
    // Starts with the low memory chosen, which keeps a whole save to 44 requests. The responder
    // captures this object's address, so a LoneApp must stay where it was built.
    explicit LoneApp(const std::string& dir) : app(port, loop, desktop, dir) {
        port.responder = [this](const std::vector<std::uint8_t>& r) { return plc.answer(r); };
        port.open();
        app.files.memory.OptionClicked_opMemL();
    }
    // Declared in order of need: the port uses the loop, and the application uses port, loop and
    // desktop. Destruction runs backwards, so the application goes first while they still exist.
    FakeEventLoop loop;
    FakeSerialPort port{loop};
    FakeDesktop desktop;
    TwoSpaceController plc;
    VisorApp app;
};

// The bytes of a region as the controller holds them, in transfer order.
Bytes RegionOf(const TwoSpaceController& c, bool low) {
    // The low region is blocks 0 to 43 of the main space: 44 * 16 = 704 bytes.
    if (low) return Bytes(c.main.begin(), c.main.begin() + 704);
    // The high region is blocks 159 to 255 of the main space, 97 * 16 = 1552 bytes, followed by
    // the whole second space of 4096: 5648 bytes in 353 blocks.
    Bytes bytes(c.main.begin() + 159 * 16, c.main.end());
    bytes.insert(bytes.end(), c.second.begin(), c.second.end());
    return bytes;
}

class MemoryImagesTest : public AppFixture {
protected:
    // Puts the two-space controller behind the port and opens the memory window, so each test
    // starts with a visible window and no request made.
    MemoryImagesTest() {
        app.Start();
        port.open();
        port.responder = [this](const Bytes& r) { return plc.answer(r); };
        // The panels themselves stay quiet: only the memory tasks talk.
        for (int p = 0; p < 3; ++p) {
            // Disabled panels make no requests of their own, so port.sent can be counted exactly.
            // The stations 1, 2 and 3 differ so that the first byte of a request tells which panel
            // was chosen.
            app.settings.panelEnabled[p] = 0;
            app.settings.panelStation[p] = static_cast<std::int16_t>(p + 1);
        }
        app.ShowMemory();
    }

    MemoryImages& memory() { return app.files.memory; }
    MemoryWindowControls& controls() { return app.files.memory.controls; }

    // One pass of the loop: slots 6, 7 and 8 run what is requested to its end.
    void runTasks() { app.link.acquisition.RunSinglePass(); }

    // Runs `action` just after request number `n` (1 = the first) went out.
    void onRequest(std::size_t n, std::function<void()> action) { hooks[n] = std::move(action); }
    // The hook runs when the request is already in port.sent but not yet answered, so what it does
    // happens in the middle of an exchange. Numbers count from the last port.sent.clear(). A hook
    // stays in place after running and would run again if a later count reached its number.
    void installHooks() {
        port.responder = [this](const Bytes& r) {
            if (auto it = hooks.find(port.sent.size()); it != hooks.end()) it->second();
            return plc.answer(r);
        };
    }

    // The comparison lets a test check a whole request at once against the expected one.
    struct Request {
        int id, command, block;
        bool operator==(const Request&) const = default;
    };
    // Takes the third byte as the block, which holds for long frames only; in a short frame that
    // byte is already data.
    std::vector<Request> requests() const {
        std::vector<Request> out;
        for (const auto& f : port.sent) out.push_back({f.bytes[0], f.bytes[1], f.bytes[2]});
        return out;
    }

    std::string path(const std::string& name) const { return directory + "/" + name; }
    // A file that cannot be opened reads as empty, so a comparison with the expected image fails
    // instead of the helper.
    static Bytes readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening truncates, so an older and longer file leaves nothing behind, and an empty `bytes`
    // makes an empty file.
    static void writeFile(const std::string& p, const Bytes& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Goes through the window's own handlers, so the call has no effect while a task has the
    // choices disabled.
    void chooseLow(bool low) {
        if (low)
            memory().OptionClicked_opMemL();
        else
            memory().OptionClicked_opMemH();
    }

    TwoSpaceController plc;
    // One action for each request number; a second one for the same number replaces the first.
    std::map<std::size_t, std::function<void()>> hooks;
};

// The requests a whole region takes, in order: controller of the chosen panel, block, command.
std::vector<std::pair<int, int>> ExpectedBlocks(bool low, bool write) {
    // Each pair is the command first and the block second. Retries are not included, so the size
    // is the number of blocks: 44 for the low region, 353 for the high one.
    std::vector<std::pair<int, int>> out;
    if (low) {
        for (int b = 0; b <= 43; ++b) out.push_back({write ? 10 : 11, b});
        return out;
    }
    // The main space must come before the second one: the image file holds the bytes in this same
    // order.
    for (int b = 159; b <= 255; ++b) out.push_back({write ? 10 : 11, b});
    for (int b = 0; b <= 255; ++b) out.push_back({write ? 26 : 27, b});
    return out;
}

// The panel is kept as an index from 0, so the option labelled 3 is stored as 2. The second
// ShowMemory must not go back to the defaults of the first.
TEST_F(MemoryImagesTest, FirstOpeningPreselectsHighMemoryAndPanelOneAndRemembersTheChoices) {
    EXPECT_TRUE(controls().window.visible);
    EXPECT_TRUE(controls().opMemH.selected);
    EXPECT_FALSE(controls().opMemL.selected);
    EXPECT_TRUE(controls().opPanel[0].selected);
    memory().OptionClicked_opMemL();
    memory().OptionClicked_opPanel(2);
    memory().Salir();
    EXPECT_FALSE(controls().window.visible);
    app.ShowMemory();
    EXPECT_TRUE(controls().opMemL.selected);
    EXPECT_FALSE(controls().opMemH.selected);
    EXPECT_EQ(controls().opPanel,
              (std::array<OptionButton, 3>{OptionButton{"1"}, OptionButton{"2"}, OptionButton{"3", true}}));
    EXPECT_EQ(memory().requests.memLowSelected, 1);
    EXPECT_EQ(memory().requests.memPanel, 2);
}

TEST_F(MemoryImagesTest, SaveReadsTheRegionInBlockOrderAndWritesItsBytesToTheFile) {
    struct Case {
        bool low;
        int panel;
        const char* file;
    };
    // The two cases use different panels as well as different regions, so the station is checked
    // along with the blocks: panel index 1 is station 2.
    for (const Case c : {Case{true, 1, "baja.mpl"}, Case{false, 2, "alta.mph"}}) {
        SCOPED_TRACE(c.file);
        port.sent.clear();
        desktop.fileDialogs.clear();
        chooseLow(c.low);
        memory().OptionClicked_opPanel(c.panel);
        desktop.fileAnswers.push_back(path(c.file));
        memory().Salvar();
        // The choices are disabled as soon as the save is asked for, before the loop has sent
        // anything.
        EXPECT_FALSE(controls().frMem.enabled);
        runTasks();

        const auto expected = ExpectedBlocks(c.low, false);
        const auto sent = requests();
        // The counts must agree before the loop below indexes both lists with the same i.
        ASSERT_EQ(sent.size(), expected.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            ASSERT_EQ(sent[i], (Request{c.panel + 1, expected[i].first, expected[i].second})) << i;
        ASSERT_EQ(desktop.fileDialogs.size(), 1u);
        const FileDialogShown& dialog = desktop.fileDialogs[0];
        EXPECT_TRUE(dialog.save);
        EXPECT_EQ(dialog.request.title, "Salvar como...");
        EXPECT_EQ(dialog.request.fileName, c.low ? ".mpl" : ".mph");
        EXPECT_EQ(dialog.request.filter, c.low ? "Memoria baja *.mpl|*.mpl" : "Memoria alta *.mph|*.mph");
        // Compared with the controller's own memory, so both the order of the blocks and the
        // length of the file are checked.
        EXPECT_EQ(readFile(path(c.file)), RegionOf(plc, c.low));
        EXPECT_TRUE(desktop.questions.empty());
        EXPECT_TRUE(controls().frMem.enabled);
        EXPECT_FALSE(memory().requests.memSaveRequested);
        EXPECT_EQ(controls().lbProc.caption, "");
        EXPECT_FALSE(controls().lbProgresoVisible);
    }
}

// The panel stays at its first choice, hence station 1 in all requests. Each region is refilled
// with the same value and compared as a whole: 704 bytes for the low one, 5648 for the high one.
TEST_F(MemoryImagesTest, FillWritesEveryBlockOfTheRegionWithBothCommandsOfTheHighMemory) {
    for (const bool low : {true, false}) {
        SCOPED_TRACE(low ? "low" : "high");
        port.sent.clear();
        chooseLow(low);
        memory().TextChanged_txtMemVal(FILL_HEX, "5A");
        memory().Borrar();
        runTasks();
        const auto expected = ExpectedBlocks(low, true);
        const auto sent = requests();
        ASSERT_EQ(sent.size(), expected.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            ASSERT_EQ(sent[i], (Request{1, expected[i].first, expected[i].second})) << i;
        EXPECT_EQ(RegionOf(plc, low), Bytes(low ? 704 : 5648, 0x5A));
        EXPECT_EQ(controls().lbErrores.caption, "0");
        EXPECT_TRUE(controls().frMem.enabled);
    }
    // This is the byte just below the high region, at address 2543. Its starting value is 140, not
    // 0x5A, so a fill that began one block early would show.
    EXPECT_EQ(plc.main[158 * 16 + 15], static_cast<std::uint8_t>((158 * 16 + 15) * 7 + 3));  // untouched
}

// Salvar only leaves a request; the loop does the work later. Until then the other handlers must
// do nothing, or the region and panel could change under a task already asked for.
TEST_F(MemoryImagesTest, ARequestWaitsForTheLoopAndIsTheOnlyOne) {
    memory().Salvar();
    // The choices are disabled until it ends: nothing else can be asked for or changed.
    memory().Borrar();
    memory().OptionClicked_opMemL();
    memory().OptionClicked_opPanel(2);
    EXPECT_FALSE(memory().requests.memFillRequested);
    EXPECT_EQ(memory().requests.memLowSelected, 0);
    EXPECT_EQ(memory().requests.memPanel, 0);
    app.link.acquisition.RequestStop();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_TRUE(desktop.fileDialogs.empty());
    runTasks();
    // 353 requests are the whole high region, so the save ran with the choices made before it and
    // the refused low option had no effect.
    EXPECT_EQ(port.sent.size(), 353u);
}

// Writes: a main-space block is tried up to three times, a second-space block once; a write the
// controller does not confirm has not written anything and counts as failed.
TEST_F(MemoryImagesTest, WritesAreRetriedOnlyInTheMainSpace) {
    // `unanswered` is how many exchanges of that one block get silence, and `exchangesOfBlock` how
    // many times it must then be sent. Block 200 belongs to the high region but lies in the main
    // space, so it is retried; block 7 under command 26 is not.
    struct Case {
        const char* name;
        bool low;
        int command, block, unanswered;
        bool confirm;
        std::size_t exchangesOfBlock;
        int errors;
    };
    const Case cases[] = {
        {"low, answers at the third try", true, 10, 5, 2, true, 3, 0},
        {"low, never answers", true, 10, 5, -1, true, 3, 1},
        {"first high space, answers at the second try", false, 10, 200, 1, true, 2, 0},
        {"second high space, one try only", false, 26, 7, 1, true, 1, 1},
        {"low, never confirmed", true, 10, 5, 0, false, 3, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.sent.clear();
        // Silence and missing confirmation are set afresh for each row, since the controller is
        // shared by them all.
        plc.unanswered.clear();
        plc.unanswered[{c.command, c.block}] = c.unanswered;
        plc.confirmWrites = c.confirm;
        chooseLow(c.low);
        memory().Borrar();
        runTasks();
        std::size_t ofBlock = 0;
        for (const auto& r : requests()) ofBlock += r.command == c.command && r.block == c.block;
        EXPECT_EQ(ofBlock, c.exchangesOfBlock);
        // With confirmed writes only the chosen block adds repeats: block 200 gives 353 + 1 = 354
        // requests. Without confirmation each of the 44 low blocks is sent three times, two more
        // than once: 44 + 88 = 132.
        EXPECT_EQ(port.sent.size(), ExpectedBlocks(c.low, true).size() + (c.confirm ? ofBlock - 1 : 88));
        EXPECT_EQ(controls().lbErrores.caption, std::to_string(c.errors));
    }
}

// Runs the same save twice with blocks 3 and 9 silent, first with the question declined and then
// accepted.
TEST_F(MemoryImagesTest, ASaveWithFailedBlocksSaysSoBeforeOfferingTheFile) {
    chooseLow(true);
    plc.unanswered[{11, 3}] = -1;
    plc.unanswered[{11, 9}] = -1;
    // Declined (the default): no file is offered.
    memory().Salvar();
    runTasks();
    EXPECT_EQ(port.sent.size(), 44u);  // a read is never retried
    // There must be exactly one question, and it must come before the file dialog, so that a
    // declined image never gets as far as a file name.
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].text,
              "No se pudieron leer 2 de 44 bloques: sus bytes en la imagen no son los del PLC.\n"
              "¿Quiere guardarla igual?");
    EXPECT_EQ(desktop.questions[0].defaultButton, Answer::No);
    EXPECT_TRUE(desktop.fileDialogs.empty());
    EXPECT_EQ(controls().lbErrores.caption, "2");

    // Accepted: the file keeps its length, a failed block holding what the buffer held before.
    desktop.questionAnswers.push_back(Answer::Yes);
    desktop.fileAnswers.push_back(path("fallas.mpl"));
    memory().Salvar();
    runTasks();
    const Bytes file = readFile(path("fallas.mpl"));
    ASSERT_EQ(file.size(), 704u);
    Bytes expected = RegionOf(plc, true);
    // The buffer last held the block read just before, so in the image block 3 repeats block 2 and
    // block 9 repeats block 8.
    std::copy(expected.begin() + 2 * 16, expected.begin() + 3 * 16, expected.begin() + 3 * 16);
    std::copy(expected.begin() + 8 * 16, expected.begin() + 9 * 16, expected.begin() + 9 * 16);
    EXPECT_EQ(file, expected);
}

// The stop comes while request 10 is out. A stopped task sends nothing more, hence 10; a task that
// goes on reaches the region's full 44 or 353. By the table, saves stop in both regions, a
// cancelled high fill stops as well, and a low fill or a fill whose window is closed runs to its
// end.
TEST_F(MemoryImagesTest, CancellingStopsTheHighMemoryBetweenBlocksButNeverTheLowMemory) {
    struct Case {
        const char* name;
        bool low;
        std::function<void(MemoryImages&)> request;
        std::function<void(MemoryImages&)> stop;
        std::size_t requestsSent;
        bool usableAtOnce;  // the choices are enabled as soon as the stop comes
    };
    const auto cancel = [](MemoryImages& m) { m.Cancelar(); };
    const auto close = [](MemoryImages& m) { m.WindowClosed(); };
    const auto save = [](MemoryImages& m) { m.Salvar(); };
    const auto fill = [](MemoryImages& m) { m.Borrar(); };
    const Case cases[] = {
        {"high fill cancelled", false, fill, cancel, 10, true},
        {"low fill cancelled", true, fill, cancel, 44, true},
        {"high save cancelled", false, save, cancel, 10, true},
        {"low save cancelled", true, save, cancel, 10, true},
        {"high save, window closed", false, save, close, 10, false},
        {"high fill, window closed", false, fill, close, 353, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.sent.clear();
        desktop.fileDialogs.clear();
        // The window is shown again in each round because a case before it may have closed it.
        app.ShowMemory();
        chooseLow(c.low);
        // Assigned and not appended: the dialog is not expected to open, so an answer from the
        // round before would still be waiting here.
        desktop.fileAnswers = {path("nunca")};
        hooks.clear();
        bool enabledAtOnce = false;
        onRequest(10, [&] {
            c.stop(memory());
            // Read inside the hook, because after runTasks the choices are enabled in all cases
            // and the difference would be lost.
            enabledAtOnce = controls().frMem.enabled;
        });
        installHooks();
        c.request(memory());
        runTasks();
        EXPECT_EQ(port.sent.size(), c.requestsSent);
        EXPECT_TRUE(desktop.fileDialogs.empty());
        // The dialog had an answer ready, so a save that went on regardless would have created
        // this file.
        EXPECT_FALSE(FileExists(path("nunca")));
        EXPECT_EQ(enabledAtOnce, c.usableAtOnce);
        EXPECT_TRUE(controls().frMem.enabled);
        EXPECT_EQ(controls().lbProc.caption, "");
    }
}

TEST_F(MemoryImagesTest, ProgressShowsTheTaskThePercentageAndTheErrorsAfterEachBlock) {
    struct Seen {
        std::string proc, progress, errors;
        bool progressVisible;
        int gaugeMax, gauge;
    };
    std::vector<Seen> seen;
    port.responder = [&](const Bytes& r) {
        const MemoryWindowControls& c = controls();
        seen.push_back({c.lbProc.caption, c.lbProgreso.caption, c.lbErrores.caption, c.lbProgresoVisible,
                        c.Gauge1.maximum, c.Gauge1.value});
        return plc.answer(r);
    };
    plc.unanswered[{27, 0}] = -1;
    chooseLow(false);
    desktop.questionAnswers.push_back(Answer::No);
    memory().Salvar();
    runTasks();
    ASSERT_EQ(seen.size(), 353u);
    // As each request goes out the window shows the blocks before it.
    const struct {
        std::size_t request;
        const char* progress;
        const char* errors;
        int gauge;
    } rows[] = {{0, "%", "0", 0},     {1, "%", "0", 1},     {2, "1%", "0", 2},
                {97, "28%", "0", 97}, {98, "28%", "1", 98}, {352, "100%", "1", 352}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(seen[row.request].proc, "Baja");
        EXPECT_EQ(seen[row.request].progress, row.progress);
        EXPECT_EQ(seen[row.request].errors, row.errors);
        EXPECT_TRUE(seen[row.request].progressVisible);
        EXPECT_EQ(seen[row.request].gaugeMax, 352);
        EXPECT_EQ(seen[row.request].gauge, row.gauge);
    }
    EXPECT_EQ(controls().Gauge1.value, 353);  // past the maximum: the gauge shows full
    EXPECT_EQ(controls().lbProgreso.caption, "100%");

    // A fill shows its name and no percentage; a restore shows "Sube".
    seen.clear();
    chooseLow(true);
    memory().Borrar();
    runTasks();
    ASSERT_EQ(seen.size(), 44u);
    EXPECT_EQ(seen[1].proc, "Borra");
    EXPECT_FALSE(seen[1].progressVisible);
    EXPECT_EQ(seen[1].gaugeMax, 43);
    EXPECT_EQ(controls().Gauge1.value, 43);

    // A restore starts afresh while its file is chosen (here the choice is cancelled).
    memory().Recuperar();
    runTasks();
    EXPECT_EQ(controls().lbProgreso.caption, "%");
    EXPECT_EQ(controls().Gauge1.value, 0);
}

// The step is divided by the region's last index, 43 or 352: 22 / 43 gives 51.2 and shows 51%, 125
// / 352 gives 35.5 and shows 36%. Step 353 is one past the end and still rounds to 100%.
TEST_F(MemoryImagesTest, ProgressTextRoundsAndLeavesOutZero) {
    const struct {
        bool low;
        int step;
        const char* text;
    } rows[] = {{true, 0, "%"},      {true, 1, "2%"},      {true, 22, "51%"},
                {true, 43, "100%"},  {false, 1, "%"},      {false, 2, "1%"},
                {false, 125, "36%"}, {false, 352, "100%"}, {false, 353, "100%"}};
    for (const auto& row : rows)
        EXPECT_EQ(ProgressText(row.low, row.step), row.text) << row.low << " " << row.step;
}

TEST_F(MemoryImagesTest, RestoreSendsTheFileAndAsksWhenItsSizeIsNotTheRegions) {
    Bytes image(704);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(255 - i % 251);
    struct Case {
        const char* name;
        std::size_t size;
        std::optional<Answer> answer;  // none: no question is asked
        bool sent;
    };
    // The region is 704 bytes, so 100 is too short, 800 too long and 0 the extreme. The shorter
    // file that is accepted comes after the exact one on purpose of the check: the controller then
    // holds other bytes past 100, and finding zeros there shows that they were really sent.
    const Case cases[] = {
        {"exact", 704, std::nullopt, true},
        {"shorter, declined", 100, Answer::No, false},
        {"shorter, accepted: zeros for the rest", 100, Answer::Yes, true},
        {"longer, accepted: the rest is not sent", 800, Answer::Yes, true},
        {"empty, declined", 0, Answer::No, false},
    };
    chooseLow(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the whole controller, to show below that a declined restore left its memory as
        // it was.
        const TwoSpaceController before = plc;
        port.sent.clear();
        desktop.questions.clear();
        desktop.fileDialogs.clear();
        Bytes file(c.size);
        for (std::size_t i = 0; i < c.size; ++i) file[i] = static_cast<std::uint8_t>(i * 31 + 1);
        writeFile(path("r.mpl"), file);
        desktop.fileAnswers.push_back(path("r.mpl"));
        // With no answer prepared, an unexpected question is still caught by the count of
        // questions below.
        if (c.answer) desktop.questionAnswers.push_back(*c.answer);
        memory().Recuperar();
        runTasks();

        ASSERT_EQ(desktop.fileDialogs.size(), 1u);
        EXPECT_FALSE(desktop.fileDialogs[0].save);
        EXPECT_EQ(desktop.fileDialogs[0].request.title, "Recuperar memoria desde disco");
        EXPECT_EQ(desktop.fileDialogs[0].request.fileName, ".mpl");
        EXPECT_EQ(desktop.fileDialogs[0].request.filter, "Memoria baja *.mpl|*.mpl");
        ASSERT_EQ(desktop.questions.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // The question must name both sizes, the file's and the region's, so the user can
            // judge the difference.
            EXPECT_NE(desktop.questions[0].text.find(std::to_string(c.size) + " bytes"), std::string::npos);
            EXPECT_NE(desktop.questions[0].text.find("704"), std::string::npos);
            EXPECT_EQ(desktop.questions[0].defaultButton, Answer::No);
        }
        if (c.sent) {
            Bytes expected = file;
            // Covers both directions: a short file is extended with zeros to 704 bytes, and a long
            // one is cut there.
            expected.resize(704, 0);
            EXPECT_EQ(RegionOf(plc, true), expected);
            EXPECT_EQ(port.sent.size(), 44u);
        } else {
            EXPECT_TRUE(port.sent.empty());
            EXPECT_EQ(plc.main, before.main);
        }
        EXPECT_TRUE(controls().frMem.enabled);
        EXPECT_FALSE(memory().requests.memRestoreRequested);
    }
}

// Each failure must end the task as well as show its message: the choices come back and the
// controller receives nothing.
TEST_F(MemoryImagesTest, ARestoreFileThatCannotBeReadShowsAnErrorAndSendsNothing) {
    std::filesystem::create_directory(path("carpeta.mpl"));
    // The system's reason reads in Spanish, whatever it is.
    struct Row {
        const char* name;
        std::string file;
        std::string text;
    };
    // The numbers are the system's own error codes: 2 for a missing file, 21 for a directory, 22
    // for an invalid argument. The file's path closes each message.
    std::vector<Row> rows = {
        {"missing", path("no-existe.mpl"), "Error Nº2. No existe el archivo o el directorio: "},
        {"a directory", path("carpeta.mpl"), "Error Nº21. Es un directorio: "}};
#if !defined(_WIN32)
    // The device path exists on POSIX systems only, so the row is left out on Windows.
    rows.push_back({"a device", "/dev/null", "Error Nº22. Argumento inválido: "});
#endif
    chooseLow(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        desktop.messages.clear();
        desktop.fileAnswers.push_back(row.file);
        memory().Recuperar();
        runTasks();
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].title, "Error");
        EXPECT_EQ(desktop.messages[0].text, row.text + row.file);
        EXPECT_TRUE(port.sent.empty());
        EXPECT_TRUE(controls().frMem.enabled);
    }
    // A cancelled dialog ends the task quietly.
    desktop.messages.clear();
    // No file answer is waiting now, which the dialog treats as cancelled. That is not an error,
    // so there is no message.
    memory().Recuperar();
    runTasks();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(port.sent.empty());
    EXPECT_FALSE(memory().requests.memRestoreRequested);
}

// A file of mode 0200 may be written but not read by its owner.
TEST(MemoryImagesAsUser, ARestoreFileThisUserMayNotReadShowsAnError) {
#if defined(_WIN32)
    GTEST_SKIP() << "a file that may be written but not read is made with POSIX modes";
#endif
    // The body must run without root's rights, because root reads a file whatever its mode says
    // and the error would not occur. It builds its own directory and application instead of using
    // the fixture's.
    RunUnprivileged([] {
        const std::string dir = MakeTempDirectory("visor-memory-");
        const std::string file = dir + "/cerrado.mpl";
        { std::ofstream(file, std::ios::binary) << std::string(704, 'x'); }
        ::chmod(file.c_str(), 0200);
        LoneApp lone(dir);
        lone.desktop.fileAnswers.push_back(file);
        lone.app.files.memory.Recuperar();
        lone.app.link.acquisition.RunSinglePass();
        ASSERT_EQ(lone.desktop.messages.size(), 1u);
        // Only the start of the text is compared: 13 is the code for permission denied, and the
        // system's wording after it is left open.
        EXPECT_EQ(lone.desktop.messages[0].text.rfind("Error Nº13. ", 0), 0u)
            << lone.desktop.messages[0].text;
        EXPECT_TRUE(lone.port.sent.empty());
        std::filesystem::remove_all(dir);
    });
}

// The old file has 1000 bytes and the image 704, so writing over it without truncating would leave
// 296 old bytes at the end.
TEST_F(MemoryImagesTest, SavingOverAnExistingFileAsksFirstAndReplacesItWhole) {
    chooseLow(true);
    const std::string file = path("vieja.mpl");
    const Bytes old(1000, 0xEE);
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        // Written anew for each answer, so the second round also starts from the old contents.
        writeFile(file, old);
        desktop.questions.clear();
        desktop.questionAnswers.push_back(answer);
        desktop.fileAnswers.push_back(file);
        memory().Salvar();
        runTasks();
        ASSERT_EQ(desktop.questions.size(), 1u);
        EXPECT_EQ(desktop.questions[0].text, "El archivo " + file + " ya existe:\n¿Quiere sobreescribirlo?");
        EXPECT_EQ(desktop.questions[0].title, "Reemplazar?");
        EXPECT_EQ(desktop.questions[0].style, MB_ICON_QUESTION);
        EXPECT_EQ(desktop.questions[0].defaultButton, Answer::No);
        // The shorter image leaves none of the old bytes behind.
        EXPECT_EQ(readFile(file), answer == Answer::Yes ? RegionOf(plc, true) : old);
    }
    EXPECT_TRUE(desktop.messages.empty());
}

// A read-only file stops an ordinary user but not root, hence the unprivileged run.
TEST(MemoryImagesAsUser, AnImageThatCannotBeWrittenIsReportedAndTheOldFileStays) {
    RunUnprivileged([] {
        namespace fs = std::filesystem;
        const std::string dir = MakeTempDirectory("visor-memory-");
        const std::string file = dir + "/fija.mpl";
        { std::ofstream(file, std::ios::binary) << "antes"; }
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        LoneApp lone(dir);
        // Agreeing to replace the file is needed to get as far as the write, which is what has to
        // fail here.
        lone.desktop.questionAnswers.push_back(Answer::Yes);  // "Reemplazar?"
        lone.desktop.fileAnswers.push_back(file);
        lone.app.files.memory.Salvar();
        lone.app.link.acquisition.RunSinglePass();
        EXPECT_EQ(lone.desktop.questions.size(), 1u);
        ASSERT_EQ(lone.desktop.messages.size(), 1u);
        EXPECT_EQ(lone.desktop.messages[0].title, "Error");
        // Compared by its beginning, since the reason that follows comes from the system.
        EXPECT_EQ(lone.desktop.messages[0].text.rfind("No se pudo guardar la memoria: ", 0), 0u);
        std::ifstream in(file, std::ios::binary);
        // The old contents must survive the failed write: opening the file for writing must not
        // have emptied it.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "antes");
        // The stream is closed and the write permission restored before removal, as Windows
        // deletes neither an open file nor a read-only one.
        in.close();
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(dir);
    });
}

// Seven bytes are station, command, four of data and the check byte. The controller confirms each
// write, so there are no retries and the count stays at one request for each of the 44 blocks.
TEST_F(MemoryImagesTest, AShortFramePanelSendsShortRequests) {
    app.settings.panelFrameKind[0] = 0;
    chooseLow(true);
    memory().Borrar();
    runTasks();
    ASSERT_EQ(port.sent.size(), 44u);
    for (const auto& f : port.sent) EXPECT_EQ(f.bytes.size(), 7u);
}

TEST_F(MemoryImagesTest, FillBoxesFollowTheBoxTypedIn) {
    struct Row {
        int box;
        const char* typed;
        std::array<const char*, 3> after;  // decimal, hexadecimal, character
        bool message;
    };
    // Each row starts from 65 / 41 / A.
    const Row rows[] = {
        {FILL_DECIMAL, "97", {"97", "61", "a"}, false},
        {FILL_DECIMAL, " 12abc", {" 12abc", "C", ""}, false},
        {FILL_DECIMAL, "", {"", "0", ""}, false},
        {FILL_DECIMAL, "233", {"233", "E9", "é"}, false},
        {FILL_DECIMAL, "300", {"65", "41", "A"}, true},
        {FILL_DECIMAL, "-1", {"65", "41", "A"}, true},
        {FILL_DECIMAL, "99999999999", {"65", "41", "A"}, true},
        {FILL_HEX, "ff", {"255", "ff", "ÿ"}, false},
        {FILL_HEX, "1FF", {"65", "41", "A"}, true},
        {FILL_HEX, "FFFF", {"65", "41", "A"}, true},
        {FILL_HEX, "xyz", {"0", "xyz", ""}, false},
        {FILL_CHARACTER, "Zq", {"90", "5A", "Zq"}, false},
        {FILL_CHARACTER, "", {"65", "41", ""}, false},
        {FILL_CHARACTER, "€", {"128", "80", "€"}, false},
        {FILL_CHARACTER, "Ÿ", {"159", "9F", "Ÿ"}, false},
        {FILL_CHARACTER, "Ā", {"65", "41", "A"}, true},
        {FILL_CHARACTER, "😀", {"65", "41", "A"}, true},
        {FILL_DECIMAL, "128", {"128", "80", "€"}, false},
        {FILL_HEX, "96", {"150", "96", "–"}, false},
        {FILL_HEX, "81", {"129", "81", ""}, false},  // undefined in the code page: no glyph
        {FILL_HEX, "9d", {"157", "9d", ""}, false},
        {FILL_CHARACTER, "Ñ", {"209", "D1", "Ñ"}, false},
        {FILL_CHARACTER, "ÿ", {"255", "FF", "ÿ"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " in box " + std::to_string(row.box));
        memory().TextChanged_txtMemVal(FILL_DECIMAL, "65");
        desktop.messages.clear();
        memory().TextChanged_txtMemVal(row.box, row.typed);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(controls().txtMemVal[k].text, row.after[k]) << k;
        ASSERT_EQ(desktop.messages.size(), row.message ? 1u : 0u);
        if (row.message) {
            // A character beyond the code page is refused for what it is, not for a range it
            // cannot show.
            EXPECT_EQ(desktop.messages[0].text,
                      row.box == FILL_CHARACTER
                          ? "Solo se pueden escribir caracteres de la página de códigos 1252 (Windows, "
                            "Europa occidental)"
                          : "Los valores permitidos son entre 0 y 255");
            EXPECT_EQ(desktop.messages[0].title, "Error");
            EXPECT_EQ(desktop.messages[0].style, MB_ICON_EXCLAMATION);
        }
    }
    // The fill takes the decimal box's value.
    memory().TextChanged_txtMemVal(FILL_HEX, "7f");
    memory().Borrar();
    EXPECT_EQ(memory().requests.memFillValue, 127);
}

TEST_F(MemoryImagesTest, ARequestMadeWhileACancelledTaskRunsOnIsKeptForItsOwnTurn) {
    // A low fill is cancelled (it goes on to its end) and a new fill is asked for meanwhile.
    chooseLow(true);
    // At request 5 the cancel enables the choices again at once, so a new value and a new fill are
    // accepted although the first fill is still sending.
    onRequest(5, [this] {
        memory().Cancelar();
        memory().TextChanged_txtMemVal(FILL_DECIMAL, "7");
        memory().Borrar();
    });
    installHooks();
    memory().Borrar();
    runTasks();
    // The first fill ends after its own 44 blocks. Finishing it must not clear the second request
    // nor enable the choices, since another task is waiting.
    EXPECT_EQ(port.sent.size(), 44u);
    EXPECT_TRUE(memory().requests.memFillRequested);
    EXPECT_FALSE(controls().frMem.enabled);
    // The next pass serves the second fill: 44 more requests make 88, and the region holds its
    // value, 7. The hook does not run again, because port.sent was not cleared and the count is
    // already past 5.
    runTasks();
    EXPECT_EQ(port.sent.size(), 88u);
    EXPECT_EQ(RegionOf(plc, true), Bytes(704, 7));
    EXPECT_TRUE(controls().frMem.enabled);
}

}  // namespace
}  // namespace visor::test
