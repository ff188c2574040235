// The recording's writer thread (platform/queued_append_files.h) over a disk that stalls: the
// thread that reads the controller never waits for a write or a close, a queue that fills drops
// whole lines, counted and said once, and what was queued reaches the file whole and in order.
// The stalled disk is a fake of the file interface whose appends wait at a gate the test opens.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "csv_reader.h"
#include "fake_event_loop.h"
#include "platform/queued_append_files.h"
#include "reading/panel_reading.h"
#include "record/recording.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

// The system's files, whose appends and closes wait while the gate is shut. A wait that lasts ten
// seconds gives up and is noted: the test fails instead of hanging when the wrong thread waits.
class StalledDisk : public AppendFiles {
public:
    class File : public AppendFile {
    public:
        File(std::unique_ptr<AppendFile> inner, StalledDisk& disk) : inner_(std::move(inner)), disk_(disk) {}
        ~File() override { disk_.pass(); }
        bool append(std::string_view bytes) override {
            disk_.pass();
            return inner_->append(bytes);
        }
        bool sync() override { return inner_->sync(); }
        bool syncNow() override { return inner_->syncNow(); }
        long long size() const override { return inner_->size(); }
        bool stillNamed() const override { return inner_->stillNamed(); }
        int errorNumber() const override { return inner_->errorNumber(); }

    private:
        std::unique_ptr<AppendFile> inner_;
        StalledDisk& disk_;
    };
    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override {
        auto inner = SystemAppendFiles().open(path, errorNumber);
        return inner ? std::make_unique<File>(std::move(inner), *this) : nullptr;
    }
    bool isFolder(const std::string& path) override { return SystemAppendFiles().isFolder(path); }
    bool canCreateIn(const std::string& path) override { return SystemAppendFiles().canCreateIn(path); }
    bool exists(const std::string& path) override { return SystemAppendFiles().exists(path); }
    std::string tail(const std::string& path, std::size_t count) override {
        return SystemAppendFiles().tail(path, count);
    }

    void shut() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Whether the reading thread was held: an append or a close that waited on it.
    bool heldTheCaller(std::thread::id caller) {
        std::lock_guard<std::mutex> lock(mutex_);
        return waitedOn_.count(caller) > 0;
    }

private:
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (open_) return;
        waitedOn_.insert(std::this_thread::get_id());
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::set<std::thread::id> waitedOn_;
};

class RecordingWriter : public ::testing::Test {
protected:
    RecordingWriter() {
        folder = MakeTempDirectory("visor-writer-");
        recording.onWarning = [this](const std::string& m) { warnings.push_back(m); };
        recording.onFailure = [this](const std::string& m) { failures.push_back(m); };
    }
    ~RecordingWriter() override { fs::remove_all(folder); }
    // A good read of panel 1 at the current time: its bytes count up from `first`.
    void read(int first) { recording.PanelRead(Reading(first)); }
    PanelReading Reading(int first) const {
        PanelReading r;
        r.wallClockMs = loop.wallClockMs();
        r.monotonicMs = loop.nowMs();
        r.controller = 1;
        r.base = 16;
        r.shown = true;
        for (int k = 0; k < 16; ++k) r.bytes[k] = (first + k) & 0xFF;
        r.values = ShownValues(r.bytes, r.format);
        return r;
    }

    std::string folder;
    FakeEventLoop loop;
    StalledDisk disk;
    QueuedAppendFiles writer{disk, 5};
    Recording recording{loop, writer, [](long long) { return 0; }};
    std::vector<std::string> warnings, failures;
};

TEST_F(RecordingWriter, AStalledDiskHoldsNeitherTheReadsNorTheStopAndDropsWholeLinesOnce) {
    std::string error;
    ASSERT_TRUE(recording.Start(folder, 1LL << 30, error)) << error;
    read(0);  // the file opens; its first line goes out before the disk stalls
    writer.drain();
    disk.shut();
    // The first queued line holds the writer at the gate; five more fill the queue; the rest are
    // dropped, each counted, said once.
    for (int n = 1; n <= 20; ++n) {
        loop.runUntil(loop.nowMs() + 294);
        read(n);
    }
    EXPECT_EQ(recording.status().rows + recording.status().dropped, 21);
    EXPECT_GE(recording.status().dropped, 9);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "El disco no da abasto: se descartan lecturas de la grabación en " + folder +
                               " (se cuentan en el estado).");
    loop.runUntil(loop.nowMs() + 3000);  // syncs and a look at the name, queued too
    recording.Stop();                    // the close waits on the writer's thread, not here
    EXPECT_FALSE(disk.heldTheCaller(std::this_thread::get_id()));
    EXPECT_FALSE(recording.status().running);
    EXPECT_TRUE(failures.empty());

    disk.release();
    writer.drain();
    // Every line taken is in the file, whole and in order: the first bytes 0, 1, 2, ... with the
    // dropped ones missing.
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(folder)) made.push_back(e.path().string());
    ASSERT_EQ(made.size(), 1u);
    const CsvRead csv = ReadCsvWithPython(made[0]);
    ASSERT_TRUE(csv.ok) << csv.error;
    ASSERT_EQ(static_cast<long long>(csv.rows.size()), 1 + recording.status().rows);
    int last = -1;
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const int first = std::stoi(csv.rows[r][5]);
        EXPECT_GT(first, last) << r;
        last = first;
    }
    EXPECT_EQ(csv.rows[1][5], "0");
}

TEST_F(RecordingWriter, AFullDiskFoundByTheWriterStopsTheRecordingAtTheNextLine) {
    // A file system with no room: the writer's append fails, and the reading thread learns of it
    // at its next line, with the same message as before.
    struct FullDisk : AppendFiles {
        struct File : AppendFile {
            bool append(std::string_view) override { return false; }
            bool sync() override { return true; }
            bool syncNow() override { return true; }
            long long size() const override { return 0; }
            bool stillNamed() const override { return true; }
            int errorNumber() const override { return ENOSPC; }
        };
        std::unique_ptr<AppendFile> open(const std::string&, int&) override {
            return std::make_unique<File>();
        }
        bool isFolder(const std::string&) override { return true; }
        bool canCreateIn(const std::string&) override { return true; }
        bool exists(const std::string&) override { return false; }
        std::string tail(const std::string&, std::size_t) override { return {}; }
    } full;
    QueuedAppendFiles queued(full);
    Recording r(loop, queued, [](long long) { return 0; });
    std::vector<std::string> told;
    r.onFailure = [&](const std::string& m) { told.push_back(m); };
    std::string error;
    ASSERT_TRUE(r.Start("/registros", 1LL << 30, error));
    r.PanelRead(Reading(0));
    queued.drain();
    EXPECT_TRUE(r.status().running);
    r.PanelRead(Reading(1));
    EXPECT_FALSE(r.status().running);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(
        told[0],
        "El disco está lleno: la grabación en /registros se detuvo. Lo grabado hasta ahora está completo.");
}

// A disk in memory that notes, in order, every call the writer thread makes on its files.
class LoggedDisk : public AppendFiles {
public:
    class File : public AppendFile {
    public:
        File(LoggedDisk& disk, std::string name) : disk_(disk), name_(std::move(name)) {}
        ~File() override { disk_.note(name_ + " closed"); }
        bool append(std::string_view bytes) override {
            disk_.note(name_ + " " + std::string(bytes));
            return true;
        }
        bool sync() override {
            disk_.note(name_ + " sync");
            return true;
        }
        bool syncNow() override {
            disk_.note(name_ + " synced");
            return true;
        }
        long long size() const override { return 0; }
        bool stillNamed() const override { return true; }
        int errorNumber() const override { return 0; }

    private:
        LoggedDisk& disk_;
        std::string name_;
    };
    std::unique_ptr<AppendFile> open(const std::string& path, int&) override {
        return std::make_unique<File>(*this, path);
    }
    bool isFolder(const std::string&) override { return true; }
    bool canCreateIn(const std::string&) override { return true; }
    bool exists(const std::string&) override { return false; }
    std::string tail(const std::string&, std::size_t) override { return {}; }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Waits (ten seconds at most) until `count` calls were made, without waking the writer.
    std::vector<std::string> awaitCalls(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_.size() >= count; });
        return calls_;
    }

private:
    void note(std::string call) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
};

// A writer woken for nothing would take the lines within microseconds; this is long enough to see it.
void GiveTheWriterTime() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

TEST(QueuedWriter, LinesWaitForTheSyncAndGoOutTogetherInOrderSyncedOnTheWritersThread) {
    LoggedDisk disk;
    QueuedAppendFiles writer(disk, 100, 50);
    int error = 0;
    auto a = writer.open("a", error);
    auto b = writer.open("b", error);
    a->append("1");
    b->append("2");
    a->append("3");
    GiveTheWriterTime();
    EXPECT_TRUE(disk.calls().empty());
    EXPECT_EQ(a->size(), 2);  // as if written: the size limit counts what is queued
    // The recording's once-a-second sync of each file wakes the writer once, for everything.
    a->sync();
    b->sync();
    writer.drain();
    const std::vector<std::string> expected = {"a 1", "b 2", "a 3", "a synced", "b synced"};
    EXPECT_EQ(disk.calls(), expected);
    b->append("4");
    GiveTheWriterTime();
    EXPECT_EQ(disk.calls().size(), expected.size());
}

TEST(QueuedWriter, AFullBatchAndACloseEachWakeTheWriter) {
    LoggedDisk disk;
    QueuedAppendFiles writer(disk, 10, 3);
    int error = 0;
    auto a = writer.open("a", error);
    a->append("1");
    a->append("2");
    GiveTheWriterTime();
    EXPECT_TRUE(disk.calls().empty());
    a->append("3");  // the third waiting line is a batch
    EXPECT_EQ(disk.awaitCalls(3), (std::vector<std::string>{"a 1", "a 2", "a 3"}));
    a->append("4");
    a.reset();  // its close takes its last line with it
    EXPECT_EQ(disk.awaitCalls(5), (std::vector<std::string>{"a 1", "a 2", "a 3", "a 4", "a closed"}));
}

}  // namespace
}  // namespace visor::test
