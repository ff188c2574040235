// Append files whose writes happen on a writer thread of their own: the caller's append() and
// sync() only queue the work and return, so a slow disk (a card, a stick, a network folder whose
// every write takes 400 ms) never holds the thread that reads the controller, and the hand-over
// to the disk and the closing of a file happen on the writer thread too. Opening a file and the
// questions about names (isFolder, exists, tail, stillNamed) still run on the caller's thread:
// they come once per file or once a second, not once per line, and write nothing.
//
// The writer gathers the appends and is woken only by a sync (the recording's, once a second), a
// close, a drain or a queue that reached `wakeEvery` appends: then it writes everything queued, in
// order, and hands the synced files to the disk itself. Waking it for every line would cost more
// than writing the line. What waits in the queue is in this process only: a killed process loses
// the appends queued since the last wake-up, at most a sync period's or `wakeEvery`.
//
// The queue is bounded: an append that finds `queueLimit` appends queued or in the writer's hands
// is refused with EAGAIN and nothing of it is written (the caller counts it as dropped). A write
// that failed on the writer thread (a full disk) is told by the next append() or sync() of that
// file, with its errno value.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/append_file.h"

namespace visor {

class QueuedAppendFiles : public AppendFiles {
public:
    // `inner` does the work, on the writer thread; `queueLimit` appends may wait at most, and
    // `wakeEvery` waiting appends wake the writer before the next sync (at most `queueLimit`).
    explicit QueuedAppendFiles(AppendFiles& inner, std::size_t queueLimit = 2000,
                               std::size_t wakeEvery = 500);
    // Writes and closes everything still queued, then ends the writer thread.
    ~QueuedAppendFiles() override;
    QueuedAppendFiles(const QueuedAppendFiles&) = delete;
    QueuedAppendFiles& operator=(const QueuedAppendFiles&) = delete;

    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override;
    bool isFolder(const std::string& path) override { return inner_.isFolder(path); }
    bool canCreateIn(const std::string& path) override { return inner_.canCreateIn(path); }
    bool exists(const std::string& path) override { return inner_.exists(path); }
    std::string tail(const std::string& path, std::size_t count) override { return inner_.tail(path, count); }

    // Returns once everything queued so far is done (for tests and a clean end).
    void drain();

    struct Target;  // one open file, shared by its handle and the writer thread

private:
    friend class QueuedFile;
    enum class Work { Append, Sync, Close };
    struct Job {
        std::shared_ptr<Target> target;
        Work work;
        std::string bytes;
    };
    // False when the queue has no room for another append.
    bool push(Job job);
    // Wakes the writer for what is queued; with the mutex held.
    void wakeWriter();
    void run();
    static void Do(Job& job);

    AppendFiles& inner_;
    const std::size_t queueLimit_;
    const std::size_t wakeEvery_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::size_t heldAppends_ = 0;  // queued or in the writer's hands
    bool due_ = false;             // the writer is to take what is queued
    bool busy_ = false;
    bool closing_ = false;
    std::thread writer_;  // started by the first open()
};

}  // namespace visor
