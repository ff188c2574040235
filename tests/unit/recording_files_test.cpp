// The recording writing real files on the simulated clock: what a spreadsheet reads back (through
// Python's csv module), when the files reach the disk, the change of day and of file at the size
// limit, and the faults: a torn file left by a power cut, a killed program, a full disk, a folder
// that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "csv_reader.h"
#include "fake_event_loop.h"
#include "full_disk.h"
#include "monitor/panel_view.h"
#include "record/recording.h"
#include "temp_dir.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

// The system's files, with the moments of every append and sync.
class WatchedFiles : public AppendFiles {
public:
    explicit WatchedFiles(FakeEventLoop& loop) : loop_(loop) {}
    struct Event {
        long long atMs;
        bool sync;
        std::string path;
    };
    class File : public AppendFile {
    public:
        File(std::unique_ptr<AppendFile> inner, WatchedFiles& owner, std::string path)
            : inner_(std::move(inner)), owner_(owner), path_(std::move(path)) {}
        bool append(std::string_view bytes) override {
            owner_.events.push_back({owner_.loop_.nowMs(), false, path_});
            return inner_->append(bytes);
        }
        bool sync() override {
            owner_.events.push_back({owner_.loop_.nowMs(), true, path_});
            return inner_->sync();
        }
        bool syncNow() override {
            owner_.events.push_back({owner_.loop_.nowMs(), true, path_});
            return inner_->syncNow();
        }
        long long size() const override { return inner_->size(); }
        bool stillNamed() const override { return inner_->stillNamed(); }
        int errorNumber() const override { return inner_->errorNumber(); }

    private:
        std::unique_ptr<AppendFile> inner_;
        WatchedFiles& owner_;
        std::string path_;
    };
    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override {
        auto inner = SystemAppendFiles().open(path, errorNumber);
        if (!inner) return nullptr;
        return std::make_unique<File>(std::move(inner), *this, path);
    }
    bool isFolder(const std::string& path) override { return SystemAppendFiles().isFolder(path); }
    bool canCreateIn(const std::string& path) override { return SystemAppendFiles().canCreateIn(path); }
    bool exists(const std::string& path) override { return SystemAppendFiles().exists(path); }
    std::string tail(const std::string& path, std::size_t count) override {
        return SystemAppendFiles().tail(path, count);
    }
    std::vector<Event> events;

private:
    FakeEventLoop& loop_;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The file names in `folder`, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

class RecordingFiles : public ::testing::Test {
protected:
    RecordingFiles() {
        folder = MakeTempDirectory("visor-record-");
        for (int p = 0; p < 3; ++p) {
            settings.panelStation[p] = static_cast<std::int16_t>(p + 1);
            settings.panelBase[p] = static_cast<std::int16_t>(16 * (p + 1));
        }
        recording.onFailure = [this](const std::string& m) { failures.push_back(m); };
        readings = view.panelRead.connect([this](const PanelReading& r) { recording.PanelRead(r); });
    }
    ~RecordingFiles() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    void start(long long maxBytes = 1LL << 30) {
        std::string error;
        ASSERT_TRUE(recording.Start(folder, maxBytes, error)) << error;
    }
    // A good read of panel p at the current time: its bytes count up from `first`.
    void read(int p, int first) {
        for (int k = 0; k < 16; ++k) panelData[p][k] = static_cast<std::int16_t>((first + k) & 0xFF);
        exchange(p, true);
    }
    // A read of panel p as the acquisition announces it, taken by the panel view into its reading.
    void exchange(int p, bool good) {
        PanelExchange e;
        e.panel = p;
        e.wallClockMs = loop.wallClockMs();
        e.monotonicMs = loop.nowMs();
        e.controller = settings.panelStation[p];
        e.base = settings.panelBase[p];
        e.outcome = good ? ExchangeOutcome::Valid : ExchangeOutcome::Timeout;
        e.stored = good;
        for (int k = 0; k < 16; ++k) e.bytes[k] = panelData[p][k];
        view.PanelExchanged(e);
    }
    // Reads of panel p every `periodMs` until `untilMs`, their first bytes 0, 1, 2, ...
    void readEvery(int p, long long periodMs, long long untilMs) {
        for (int n = 0; loop.nowMs() + periodMs <= untilMs; ++n) {
            loop.runUntil(loop.nowMs() + periodMs);
            read(p, n);
        }
    }
    CsvRead csv(const std::string& name) { return ReadCsvWithPython(folder + "/" + name); }

    FakeEventLoop loop;
    WatchedFiles files{loop};
    AppSettings settings;
    PanelData panelData{};
    MainWindowControls window;
    EquNames names{};
    int offsetMinutes = 60;
    RowMarks rowMarked{};
    PanelView view{settings, panelData, rowMarked, window, names};
    Recording recording{loop, files, [this](long long) { return offsetMinutes; }};
    Connection readings;
    std::string folder;
    std::vector<std::string> failures;
};

TEST_F(RecordingFiles, ASpreadsheetReadsEveryReadInOrder) {
    names[32] = "TEMP\xC9RATURA";  // code page 1252, as the EQU table keeps it
    start();
    loop.runUntil(1500);
    read(0, 10);
    loop.runUntil(1750);
    read(1, 20);
    loop.runUntil(2000);
    exchange(0, false);
    loop.runUntil(2250);
    settings.panelStation[0] = 9;
    read(0, 30);
    recording.Stop();

    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"visor-20261222-120001Z-COM1-panel1.csv",
                                                         "visor-20261222-120001Z-COM1-panel2.csv"}));
    const CsvRead one = csv("visor-20261222-120001Z-COM1-panel1.csv");
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_TRUE(one.byteOrderMark);
    ASSERT_EQ(one.rows.size(), 4u);
    EXPECT_EQ(one.rows[0][3], "Dirección");
    EXPECT_EQ(one.rows[0][5], "16");
    EXPECT_EQ(one.rows[0].size(), 21u);
    EXPECT_EQ(one.rows[1], (std::vector<std::string>{"2026-12-22T13:00:01.500+01:00",
                                                     "1",
                                                     "1",
                                                     "16",
                                                     "válida",
                                                     "10",
                                                     "11",
                                                     "12",
                                                     "13",
                                                     "14",
                                                     "15",
                                                     "16",
                                                     "17",
                                                     "18",
                                                     "19",
                                                     "20",
                                                     "21",
                                                     "22",
                                                     "23",
                                                     "24",
                                                     "25"}));
    EXPECT_EQ(one.rows[2],
              (std::vector<std::string>{"2026-12-22T13:00:02.000+01:00", "1", "1", "16", "fallida"}));
    // Another identifier is a column of the row, not a new header.
    EXPECT_EQ(one.rows[3][0], "2026-12-22T13:00:02.250+01:00");
    EXPECT_EQ(one.rows[3][2], "9");
    EXPECT_EQ(one.rows[3][5], "30");
    const CsvRead two = csv("visor-20261222-120001Z-COM1-panel2.csv");
    ASSERT_TRUE(two.ok) << two.error;
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_EQ(two.rows[0][5], "32 TEMPÉRATURA");
    EXPECT_EQ(two.rows[1][5], "20");
    EXPECT_EQ(recording.status().rows, 4);
}

TEST_F(RecordingFiles, AChangeOfAddressFormatOrNamesWritesANewHeader) {
    start();
    read(0, 0);
    settings.panelBase[0] = 48;
    read(0, 0);
    window.panels[0].chkHex.checked = true;
    read(0, 0);
    window.panels[0].chkSigno.checked = true;  // the recorded columns do not show words here
    read(0, 0);
    names[50] = "NIVEL";
    read(0, 0);
    recording.Stop();
    const CsvRead f = csv(NamesIn(folder).at(0));
    ASSERT_TRUE(f.ok) << f.error;
    std::vector<std::string> firstColumns;
    for (const auto& row : f.rows)
        firstColumns.push_back(row[4] == "Lectura" ? row[5] + "|" + row[7] : row[3]);
    EXPECT_EQ(firstColumns, (std::vector<std::string>{"16|18", "16", "48|50", "48", "48 (hex)|50 (hex)", "48",
                                                      "48", "48 (hex)|50 NIVEL (hex)", "48"}));
    EXPECT_EQ(f.rows[5][5], "0x00");
    EXPECT_EQ(f.rows[5][20], "0x0F");
}

TEST_F(RecordingFiles, EachLineReachesTheDiskWithinASecondAndSyncsComeAtMostOnceASecond) {
    start();
    readEvery(0, 90, 5000);
    loop.runUntil(6000);
    const long long idleFrom = loop.nowMs();
    loop.runUntil(9000);  // nothing read: nothing to sync, no timer ticking
    read(0, 1);
    loop.runUntil(11000);

    std::vector<long long> appends, syncs;
    for (const auto& e : files.events) (e.sync ? syncs : appends).push_back(e.atMs);
    ASSERT_GE(appends.size(), 50u);
    for (std::size_t i = 1; i < syncs.size(); ++i) EXPECT_GE(syncs[i] - syncs[i - 1], 1000) << i;
    for (long long a : appends) {
        const auto synced = std::lower_bound(syncs.begin(), syncs.end(), a);
        ASSERT_NE(synced, syncs.end()) << "a line at " << a << " never synced";
        EXPECT_LE(*synced - a, 1000) << a;
    }
    for (long long s : syncs) EXPECT_FALSE(s > idleFrom && s < 9000) << s;
}

TEST_F(RecordingFiles, ANewFileFollowsAtTheChangeOfDayAndPastTheSizeLimit) {
    // 22:59:58 UTC is 23:59:58 here; the day changes with the offset of the place.
    loop.runUntil(10 * 3600000LL + 59 * 60000LL + 58000);
    start(400);
    readEvery(0, 500, loop.nowMs() + 4000);
    recording.Stop();
    const std::vector<std::string> made = NamesIn(folder);
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(made.front(), "visor-20261222-225958Z-COM1-panel1.csv");
    // Each file begins with the mark and its header and holds whole lines of its own day; in the
    // order of their names they hold every read in order.
    std::vector<std::string> firstBytes;
    for (const std::string& name : made) {
        const CsvRead f = csv(name);
        ASSERT_TRUE(f.ok) << name << ": " << f.error;
        EXPECT_TRUE(f.byteOrderMark) << name;
        ASSERT_GE(f.rows.size(), 2u) << name;
        EXPECT_EQ(f.rows[0][0], "Fecha y hora") << name;
        EXPECT_LE(fs::file_size(folder + "/" + name), 400u + 200u) << name;
        // The name is in UTC; the day a file holds is the place's.
        for (std::size_t r = 1; r < f.rows.size(); ++r) {
            EXPECT_EQ(f.rows[r][0].substr(0, 10), f.rows[1][0].substr(0, 10)) << name;
            firstBytes.push_back(f.rows[r][5]);
        }
    }
    ASSERT_EQ(firstBytes.size(), 8u);
    for (std::size_t i = 0; i < firstBytes.size(); ++i) EXPECT_EQ(firstBytes[i], std::to_string(i));
    EXPECT_NE(std::find(made.begin(), made.end(), "visor-20261222-230000Z-COM1-panel1.csv"), made.end());
}

TEST_F(RecordingFiles, AFileWithATornLastLineIsLeftAsItIs) {
    // A power cut left half a line (and the zeros of a block never written) in the file the next
    // start would take; a whole file of another panel is continued.
    const std::string torn = std::string(
                                 "\xEF\xBB\xBF"
                                 "Fecha y hora;Panel\r\n2026-12-22T13:00:00.000+01:00;1;1;16;vál",
                                 52) +
                             std::string(8, '\0');
    const std::string whole =
        "\xEF\xBB\xBF"
        "Fecha y hora;Panel\r\n";
    WriteText(folder + "/visor-20261222-120000Z-COM1-panel1.csv", torn);
    WriteText(folder + "/visor-20261222-120000Z-COM1-panel2.csv", whole);
    start();
    read(0, 5);
    read(1, 6);
    recording.Stop();
    EXPECT_EQ(ReadText(folder + "/visor-20261222-120000Z-COM1-panel1.csv"), torn);
    const CsvRead fresh = csv("visor-20261222-120000Z-COM1-panel1_2.csv");
    ASSERT_TRUE(fresh.ok) << fresh.error;
    ASSERT_EQ(fresh.rows.size(), 2u);
    EXPECT_EQ(fresh.rows[1][5], "5");
    const std::string continued = ReadText(folder + "/visor-20261222-120000Z-COM1-panel2.csv");
    EXPECT_EQ(continued.substr(0, whole.size()), whole);
    EXPECT_EQ(continued.find("\xEF\xBB\xBF", 1), std::string::npos);  // one mark, at the start
    EXPECT_EQ(recording.status().rows, 2);
}

TEST_F(RecordingFiles, WhatIsPlantedAtTheNextNameIsNeverFollowed) {
    // Another user of the folder put something at the name the next file takes: its target is
    // never written nor created, nothing waits on a pipe, and the recording takes the next name.
    const std::string outside = MakeTempDirectory("visor-victim-");
    const std::string victim = outside + "/victim.txt";
    const struct {
        const char* name;
        void (*plant)(const std::string& at, const std::string& victim);
        bool victimExists;
    } cases[] = {
        {"a link to a file", [](const std::string& at, const std::string& v) { fs::create_symlink(v, at); },
         true},
        {"a link to nothing yet",
         [](const std::string& at, const std::string& v) { fs::create_symlink(v, at); }, false},
        {"a named pipe",
         [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, true},
        {"another name of a file",
         [](const std::string& at, const std::string& v) { fs::create_hard_link(v, at); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::remove(victim);
        if (c.victimExists) WriteText(victim, "keep me");
        const std::string planted = folder + "/visor-20261222-120000Z-COM1-panel1.csv";
        c.plant(planted, victim);
        start();
        read(0, 5);
        recording.Stop();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
        EXPECT_EQ(fs::exists(victim), c.victimExists);
        EXPECT_EQ(c.victimExists ? ReadText(victim) : "", c.victimExists ? "keep me" : "");
        EXPECT_TRUE(fs::exists(fs::symlink_status(planted)));
        const CsvRead next = csv("visor-20261222-120000Z-COM1-panel1_2.csv");
        ASSERT_TRUE(next.ok) << next.error;
        ASSERT_EQ(next.rows.size(), 2u);
        EXPECT_EQ(next.rows[1][5], "5");
    }
    fs::remove_all(outside);
}

TEST_F(RecordingFiles, NamesTakenOneAfterAnotherAreEachPassedOver) {
    start();
    const std::string base = folder + "/visor-20261222-120000Z-COM1-panel1";
    fs::create_symlink("/dev/null", base + ".csv");
    fs::create_symlink("/dev/null", base + "_2.csv");
    fs::create_directory(base + "_3.csv");
    read(0, 5);
    recording.Stop();
    EXPECT_TRUE(failures.empty());
    const CsvRead next = csv("visor-20261222-120000Z-COM1-panel1_4.csv");
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(next.rows.size(), 2u);
}

TEST_F(RecordingFiles, AFolderThatGoesAwayStopsTheRecordingWithOneMessage) {
    const struct {
        const char* name;
        void (*remove)(const std::string& folder);
    } cases[] = {
        {"removed", [](const std::string& f) { fs::remove_all(f); }},
        // Another folder of the same name: the files written would not be in it.
        {"replaced",
         [](const std::string& f) {
             fs::rename(f, f + "-old");
             fs::create_directory(f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        fs::create_directories(folder);
        start();
        readEvery(0, 100, loop.nowMs() + 1500);
        c.remove(folder);
        readEvery(0, 100, loop.nowMs() + 1500);
        EXPECT_FALSE(recording.status().running);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], "La carpeta " + folder + " ya no está: la grabación se detuvo.");
        EXPECT_EQ(recording.status().failure, failures[0]);
        read(0, 1);  // the acquisition goes on; nothing is written or said
        loop.runUntil(loop.nowMs() + 3000);
        EXPECT_EQ(failures.size(), 1u);
        fs::remove_all(folder + "-old");
    }
}

TEST_F(RecordingFiles, AFolderThatCannotBeUsedIsSaidAtTheStart) {
    std::string error;
    EXPECT_FALSE(recording.Start("", 1000, error));
    EXPECT_EQ(error, "Elija la carpeta donde grabar el registro.");
    EXPECT_FALSE(recording.Start(folder + "/no-hay", 1000, error));
    EXPECT_EQ(error, "La carpeta " + folder + "/no-hay no existe.");
    WriteText(folder + "/archivo", "x");
    EXPECT_FALSE(recording.Start(folder + "/archivo", 1000, error));
    EXPECT_FALSE(recording.status().running);
    RunUnprivileged([&] {
        const std::string mine = MakeTempDirectory("visor-record-ro-");
        ASSERT_FALSE(mine.empty());
        fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_exec);
        std::string refused;
        EXPECT_FALSE(recording.Start(mine, 1000, refused));
        EXPECT_EQ(refused, "No se puede grabar en la carpeta " + mine + ": Permiso denegado.");
        fs::permissions(mine, fs::perms::owner_all);
        fs::remove_all(mine);
    });
}

// The file-size limit of a child process stands for the full disk (see full_disk_test.cpp).
TEST_F(RecordingFiles, AFullDiskStopsTheRecordingAndLeavesWholeLines) {
    constexpr rlim_t SPACE_LEFT = 4000;
    RunOnAFullDisk(
        SPACE_LEFT,
        [&] {
            start();
            readEvery(0, 100, 10000);
            EXPECT_FALSE(recording.status().running);
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0], "El disco está lleno: la grabación en " + folder +
                                       " se detuvo. Lo grabado hasta ahora está completo.");
        },
        "the recording on the full disk");
    const std::vector<std::string> made = NamesIn(folder);
    ASSERT_EQ(made.size(), 1u);
    const std::string text = ReadText(folder + "/" + made[0]);
    EXPECT_LE(text.size(), SPACE_LEFT);
    EXPECT_GT(text.size(), SPACE_LEFT - 200);
    EXPECT_TRUE(EndsWithWholeLine(text));
    const CsvRead f = csv(made[0]);
    ASSERT_TRUE(f.ok) << f.error;
    for (std::size_t r = 1; r < f.rows.size(); ++r) {
        ASSERT_EQ(f.rows[r].size(), 21u) << r;
        EXPECT_EQ(f.rows[r][5], std::to_string(r - 1));
    }
}

TEST_F(RecordingFiles, AKilledProgramLeavesWholeLinesAndTheNextStartContinues) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Records for ever, as fast as it can, until it is killed.
        start();
        for (int n = 0;; ++n) {
            loop.runUntil(loop.nowMs() + 10);
            read(0, n);
        }
    }
    const std::string path = folder + "/visor-20261222-120000Z-COM1-panel1.csv";
    for (int i = 0; i < 500 && (!fs::exists(path) || fs::file_size(path) < 200000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string left = ReadText(path);
    ASSERT_GE(left.size(), 200000u);
    // Every line before the last is whole. The last may be torn: the system stops a write that
    // crosses a page of its cache when the kill arrives.
    const std::size_t lastEnd = left.rfind("\r\n");
    ASSERT_NE(lastEnd, std::string::npos);
    const bool torn = lastEnd + 2 != left.size();
    const std::string whole = left.substr(0, lastEnd + 2);
    // The next start, in the same second of the simulated clock, continues a whole file and
    // leaves a torn one as it is, for a fresh file beside it.
    start();
    read(0, 77);
    recording.Stop();
    const std::string after = ReadText(path);
    if (torn) {
        EXPECT_EQ(after, left);
        const CsvRead fresh = csv("visor-20261222-120000Z-COM1-panel1_2.csv");
        ASSERT_TRUE(fresh.ok) << fresh.error;
        ASSERT_EQ(fresh.rows.size(), 2u);
        EXPECT_EQ(fresh.rows[1][5], "77");
    } else {
        EXPECT_EQ(after.substr(0, left.size()), left);
    }
    WriteText(folder + "/whole.csv", torn ? whole : after);
    const CsvRead f = csv("whole.csv");
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_GE(f.rows.size(), 4u);
    const std::size_t last = torn ? f.rows.size() : f.rows.size() - 2;  // without the new header and row
    for (std::size_t r = 1; r < last; ++r) {
        ASSERT_EQ(f.rows[r].size(), 21u) << r;
        EXPECT_EQ(std::stoi(f.rows[r][5]), static_cast<int>((r - 1) & 0xFF)) << r;
    }
    if (!torn) {
        EXPECT_EQ(f.rows[f.rows.size() - 2][0], "Fecha y hora");
        EXPECT_EQ(f.rows.back()[5], "77");
    }
}

}  // namespace
}  // namespace visor::test
