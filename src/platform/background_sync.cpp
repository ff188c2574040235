#include "platform/background_sync.h"

#include <utility>

namespace visor {

BackgroundSync::BackgroundSync(std::function<int()> flush)
    : flush_(std::move(flush)), thread_([this] { run(); }) {}

BackgroundSync::~BackgroundSync() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    thread_.join();  // after the hand-over asked for last
}

void BackgroundSync::request() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_one();
}

void BackgroundSync::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || closing_; });
        if (!wanted_) return;
        wanted_ = false;
        lock.unlock();
        if (const int failed = flush_()) {
            int none = 0;
            error_.compare_exchange_strong(none, failed);
        }
        lock.lock();
    }
}

}  // namespace visor
