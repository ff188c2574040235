// Appending files on POSIX: one write() per append straight into the system's cache (no buffer of
// our own that a kill would lose), ftruncate() to take back a partial write, and the file's device
// and inode compared with what its name leads to, to notice a removed folder. The disk is asked
// for its copy (fdatasync) by a thread of the file's own, so that a slow card or stick never holds
// the program's thread; the file waits for it before it closes.
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace visor {

namespace {

class PosixAppendFile : public AppendFile {
public:
    PosixAppendFile(int fd, std::string path, long long size)
        : fd_(fd), path_(std::move(path)), size_(size), syncer_([this] { syncLoop(); }) {}
    ~PosixAppendFile() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        syncer_.join();  // after the sync asked for last
        ::close(fd_);
    }
    PosixAppendFile(const PosixAppendFile&) = delete;
    PosixAppendFile& operator=(const PosixAppendFile&) = delete;

    bool append(std::string_view bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                error_ = wrote < 0 ? errno : ENOSPC;
                // What went in of this append is taken back: the file ends with whole appends.
                if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0)
                    size_ += static_cast<long long>(done);
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        size_ += static_cast<long long>(done);
        return true;
    }

    bool sync() override {
        if (const int failed = syncError_.load()) {
            error_ = failed;
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            syncWanted_ = true;
        }
        wake_.notify_one();
        return true;
    }

    long long size() const override { return size_; }

    bool stillNamed() const override {
        struct stat byName {
        }, open{};
        if (::stat(path_.c_str(), &byName) != 0 || ::fstat(fd_, &open) != 0) return false;
        return byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
    }

    int errorNumber() const override { return error_; }

private:
    void syncLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return syncWanted_ || closing_; });
            if (!syncWanted_) return;
            syncWanted_ = false;
            lock.unlock();
            // The data and the size, without the times nobody reads back after a crash.
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
            const int result = ::fdatasync(fd_);
#else
            const int result = ::fsync(fd_);
#endif
            if (result != 0) syncError_.store(errno);
            lock.lock();
        }
    }

    int fd_;
    std::string path_;
    long long size_;
    int error_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool syncWanted_ = false;
    bool closing_ = false;
    std::atomic<int> syncError_{0};
    std::thread syncer_;  // last: it starts once the rest is there
};

class PosixAppendFiles : public AppendFiles {
public:
    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override {
        // O_NONBLOCK: a named pipe in the file's place must not hold the program.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0) {
            errorNumber = errno;
            return nullptr;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            errorNumber = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
        return std::make_unique<PosixAppendFile>(fd, path, static_cast<long long>(info.st_size));
    }

    bool isFolder(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool canCreateIn(const std::string& path) override { return ::access(path.c_str(), W_OK | X_OK) == 0; }

    bool exists(const std::string& path) override {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }

    std::string tail(const std::string& path, std::size_t count) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return {};
        std::string bytes;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            const auto size = static_cast<std::size_t>(info.st_size);
            const std::size_t n = size < count ? size : count;
            bytes.resize(n);
            const ssize_t got = ::pread(fd, bytes.data(), n, static_cast<off_t>(size - n));
            bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        ::close(fd);
        return bytes;
    }
};

}  // namespace

AppendFiles& SystemAppendFiles() {
    static PosixAppendFiles files;
    return files;
}

}  // namespace visor
