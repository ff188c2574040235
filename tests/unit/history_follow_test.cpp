// The history window following a recording as the recording itself writes it, on the simulated
// clock: into the next file at the place's midnight and past the size limit, with every read in
// order; the other panels' files and a range the operator chose are left alone. The names of a
// recording's files, read back as their series.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "history/history_form.h"
#include "history/recording_series.h"
#include "record/recording.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

TEST(RecordingSeries, NamesOfOnePanelsRecordingAreOneSeries) {
    const struct {
        const char* name;
        const char* series;  // "" for no recording's name
    } cases[] = {
        {"visor-20261224-141500Z-COM2-panel1.csv", "Z-COM2-panel1"},
        {"visor-20261224-141500Z-COM2-panel1_2.csv", "Z-COM2-panel1"},
        {"visor-20261225-000000Z-COM2-panel1_9.csv", "Z-COM2-panel1"},
        {"visor-20261224-141500Z-COM2-panel3.csv", "Z-COM2-panel3"},
        {"visor-20261224-141500Z-COM10-panel1.csv", "Z-COM10-panel1"},
        {"visor-20261224-141500-panel1.csv", "-panel1"},  // named in local time, without the line
        {"visor-20261224-141500Z-COM2-panel1.txt", ""},
        {"visor-2026124-141500Z-COM2-panel1.csv", ""},
        {"visor-20261224-141500Z-COM2.csv", ""},
        {"visor-20261224-141500Z-COM2-panelX.csv", ""},
        {"vista-registro.csv", ""},
        {"visor-history.ini", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto series = RecordingSeries(c.name);
        EXPECT_EQ(series.value_or(""), c.series);
    }
}

class HistoryFollow : public ::testing::Test {
protected:
    ~HistoryFollow() override {
        recording.Stop();
        fs::remove_all(folder);
    }
    void start(long long maxBytes) {
        std::string error;
        ASSERT_TRUE(recording.Start(folder, maxBytes, error)) << error;
    }
    // A good read of panel p (controller 1, address 16p) now, its first byte `first`.
    void read(int p, int first) {
        PanelReading r;
        r.wallClockMs = loop.wallClockMs();
        r.monotonicMs = loop.nowMs();
        r.panel = p;
        r.controller = 1;
        r.base = 16 * p;
        r.shown = true;
        for (int k = 0; k < 16; ++k) r.bytes[static_cast<std::size_t>(k)] = (first + k) & 0xFF;
        r.values = ShownValues(r.bytes, r.format);
        recording.PanelRead(r);
        // The recording writes the bytes as the column "byte" shows them.
        if (p == 0) sent.push_back({r.wallClockMs, first & 0xFF});
    }
    // Reads of panels 0 and 1 every 500 ms for `ms`, the window's timers turning meanwhile.
    void readFor(long long ms) {
        for (const long long end = loop.nowMs() + ms; loop.nowMs() + 500 <= end;) {
            loop.runUntil(loop.nowMs() + 500);
            read(0, next);
            read(1, 100 + next);
            ++next;
        }
    }
    std::vector<std::string> files(const std::string& ofPanel) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.find(ofPanel + ".csv") != std::string::npos ||
                name.find(ofPanel + "_") != std::string::npos)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Channel {panel 1, controller 1, address 0} as the window holds it: (time, value) in order.
    std::vector<std::pair<long long, int>> shown() const {
        const HistoryStore& store = form.store();
        std::vector<std::pair<long long, int>> values;
        for (std::size_t c = 0; c < store.channels().size(); ++c) {
            if (store.channels()[c].key != ChannelKey{1, 1, false, 0}) continue;
            for (const HistoryStore::Place& place : store.places(static_cast<int>(c))) {
                const HistorySegment& s = store.segments()[place.segment];
                for (std::size_t r = 0; r < s.rows(); ++r)
                    values.push_back(
                        {s.times[r], s.hasValue(place.column, r) ? s.value(place.column, r) : -1});
            }
        }
        return values;
    }
    bool holdsPanel(int panel) const {
        return std::any_of(form.store().channels().begin(), form.store().channels().end(),
                           [panel](const HistoryChannel& c) { return c.key.panel == panel; });
    }

    FakeEventLoop loop;
    FakeDesktop desktop;
    std::string folder = MakeTempDirectory("visor-history-follow-");
    Recording recording{loop, SystemAppendFiles(), [](long long) { return 60; }};
    HistoryForm form{loop, desktop, ""};
    std::vector<std::pair<long long, int>> sent;
    int next = 0;
};

TEST_F(HistoryFollow, TheWindowFollowsTheRecordingIntoItsNextFiles) {
    ASSERT_FALSE(folder.empty());
    // 22:59:50 UTC is 23:59:50 here: the day changes with the offset of the place, and files of
    // 1500 bytes (about fifteen lines) end at the size limit too.
    loop.runUntil(10 * 3600000LL + 59 * 60000LL + 50000);
    start(1500);
    readFor(3000);
    const std::vector<std::string> first = files("panel1");
    ASSERT_EQ(first.size(), 1u);
    // "Ver registro..." of the recording's window: the file written last, while it is written.
    form.Open({folder + "/" + first.front()});
    loop.runUntil(loop.nowMs() + 100);
    ASSERT_FALSE(form.reading());
    ASSERT_TRUE(form.following());
    readFor(20000);
    recording.Stop();
    loop.runUntil(loop.nowMs() + 2 * HISTORY_FOLLOW_MS);

    const std::vector<std::string> made = files("panel1");
    ASSERT_GE(made.size(), 4u);
    // A file of the new day, and a file that followed one full before it.
    EXPECT_NE(std::find(made.begin(), made.end(), "visor-20261222-230000Z-COM1-panel1.csv"), made.end());
    EXPECT_GT(made.back(), "visor-20261222-230000Z-COM1-panel1.csv");
    // Every read of panel 1 in the window, in order, at its time, across all its files.
    EXPECT_EQ(shown(), sent);
    EXPECT_EQ(form.store().lastTime(), sent.back().first);
    // The other panel's files were never opened.
    EXPECT_FALSE(holdsPanel(2));
    EXPECT_NE(form.controls.caption.find("y " + std::to_string(made.size() - 1) + " más"), std::string::npos)
        << form.controls.caption;
    // "Autodesp.": the newest end in view.
    EXPECT_GE(form.view().to, static_cast<double>(sent.back().first));
    EXPECT_LE(form.view().from, static_cast<double>(sent.back().first));
    EXPECT_TRUE(form.messages().empty());
}

TEST_F(HistoryFollow, ARangeTheOperatorChoseIsNotFollowedOn) {
    ASSERT_FALSE(folder.empty());
    loop.runUntil(10 * 3600000LL);
    start(1500);
    readFor(20000);
    const std::vector<std::string> before = files("panel1");
    ASSERT_GE(before.size(), 2u);
    // The first file alone, while later ones are there: the operator looks at that range.
    form.Open({folder + "/" + before.front()});
    loop.runUntil(loop.nowMs() + 100);
    ASSERT_FALSE(form.reading());
    const std::size_t rows = form.store().rowCount();
    readFor(20000);
    loop.runUntil(loop.nowMs() + 2 * HISTORY_FOLLOW_MS);
    ASSERT_GT(files("panel1").size(), before.size());
    EXPECT_EQ(form.store().rowCount(), rows);
    EXPECT_EQ(form.controls.caption.find(" más"), std::string::npos) << form.controls.caption;
}

}  // namespace
}  // namespace visor::test
