#include "platform/queued_append_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

namespace visor {

struct QueuedAppendFiles::Target {
    std::unique_ptr<AppendFile> file;  // touched by the writer thread only, once handed over
    std::atomic<int> error{0};         // the first failure of a queued write
};

class QueuedFile : public AppendFile {
public:
    QueuedFile(QueuedAppendFiles& owner, std::shared_ptr<QueuedAppendFiles::Target> target, long long size)
        : owner_(owner), target_(std::move(target)), size_(size) {}
    ~QueuedFile() override { owner_.push({target_, QueuedAppendFiles::Work::Close, {}}); }
    QueuedFile(const QueuedFile&) = delete;
    QueuedFile& operator=(const QueuedFile&) = delete;

    bool append(std::string_view bytes) override {
        if (failed()) return false;
        if (!owner_.push({target_, QueuedAppendFiles::Work::Append, std::string(bytes)})) {
            error_ = EAGAIN;
            return false;
        }
        size_ += static_cast<long long>(bytes.size());
        return true;
    }
    bool sync() override {
        if (failed()) return false;
        owner_.push({target_, QueuedAppendFiles::Work::Sync, {}});
        return true;
    }
    // The writer thread is where waiting is done: here it is the same as sync().
    bool syncNow() override { return sync(); }
    long long size() const override { return size_; }
    // Asked here: it reads what the name and the open file lead to (two stat calls), writes
    // nothing, and the writer thread closes the file only after this handle is gone.
    bool stillNamed() const override { return target_->file->stillNamed(); }
    int errorNumber() const override { return error_; }

private:
    bool failed() {
        if (const int e = target_->error.load()) {
            error_ = e;
            return true;
        }
        return false;
    }

    QueuedAppendFiles& owner_;
    std::shared_ptr<QueuedAppendFiles::Target> target_;
    long long size_;  // as if every queued append went in
    int error_ = 0;
};

QueuedAppendFiles::QueuedAppendFiles(AppendFiles& inner, std::size_t queueLimit, std::size_t wakeEvery)
    : inner_(inner), queueLimit_(queueLimit), wakeEvery_(std::clamp<std::size_t>(wakeEvery, 1, queueLimit)) {}

QueuedAppendFiles::~QueuedAppendFiles() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
}

std::unique_ptr<AppendFile> QueuedAppendFiles::open(const std::string& path, int& errorNumber) {
    std::unique_ptr<AppendFile> file = inner_.open(path, errorNumber);
    if (!file) return nullptr;
    // The thread starts with the first file: a program that never records has none, and a test
    // that forks (to run as another user) forks no idle writer.
    if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
    auto target = std::make_shared<Target>();
    const long long size = file->size();
    target->file = std::move(file);
    return std::make_unique<QueuedFile>(*this, std::move(target), size);
}

void QueuedAppendFiles::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!jobs_.empty() && !due_) {
        due_ = true;
        wake_.notify_one();
    }
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool QueuedAppendFiles::push(Job job) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (job.work == Work::Append) {
            if (heldAppends_ >= queueLimit_) return false;
            ++heldAppends_;
        }
        const bool now = job.work != Work::Append || jobs_.size() + 1 >= wakeEvery_;
        jobs_.push_back(std::move(job));
        // Only the first reason wakes it: a notification it does not wait for is a system call.
        wake = now && !due_;
        if (now) due_ = true;
    }
    if (wake) wake_.notify_one();
    return true;
}

void QueuedAppendFiles::Do(Job& job) {
    Target& t = *job.target;
    switch (job.work) {
        case Work::Append:
            if (t.error.load() == 0 && !t.file->append(job.bytes)) t.error.store(t.file->errorNumber());
            break;
        case Work::Sync:
            // Waiting for the disk is this thread's work: no other thread is woken for it.
            if (t.error.load() == 0 && !t.file->syncNow()) t.error.store(t.file->errorNumber());
            break;
        case Work::Close:
            t.file.reset();
            break;
    }
    job.target.reset();
}

void QueuedAppendFiles::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || closing_; });
        if (jobs_.empty()) {
            due_ = false;
            idle_.notify_all();
            if (closing_) return;  // with everything done
            continue;
        }
        // Everything queued so far, in one hand-over; what comes meanwhile waits for the next.
        std::deque<Job> batch;
        batch.swap(jobs_);
        due_ = false;
        busy_ = true;
        lock.unlock();
        std::size_t appends = 0;
        for (Job& job : batch) {
            if (job.work == Work::Append) ++appends;
            Do(job);
        }
        batch.clear();
        lock.lock();
        heldAppends_ -= appends;
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace visor
