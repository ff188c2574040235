// The hand-over of a file to the disk (fsync, FlushFileBuffers) on a thread of its own, for the
// append files of every system (platform/append_file.h): a slow card or stick never holds the
// thread that asks. Requests that come while one is under way fold into one more after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace visor {

class BackgroundSync {
public:
    // `flush` runs on the sync thread and returns 0 or the errno value of its failure.
    explicit BackgroundSync(std::function<int()> flush);
    // Waits for the hand-over asked for last.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // Asks for a hand-over and returns at once.
    void request();
    // The errno value of the first hand-over that failed, 0 while none has.
    int error() const { return error_.load(); }

private:
    void run();

    std::function<int()> flush_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool closing_ = false;
    std::atomic<int> error_{0};
    std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace visor
