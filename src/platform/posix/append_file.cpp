// Appending files on POSIX: one write() per append straight into the system's cache (no buffer of
// our own that a kill would lose), ftruncate() to take back a partial write, and the file's device
// and inode compared with what its name leads to, to notice a removed folder. The disk is asked
// for its copy (fdatasync) by the file's BackgroundSync, or by the caller of syncNow(); the file
// waits for a sync under way before it closes.
// A name is never followed: O_NOFOLLOW refuses a symbolic link, a new file is created with
// O_EXCL, and a named pipe, a device or a file with other hard links is refused.
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/background_sync.h"

namespace visor {

namespace {

class PosixAppendFile : public AppendFile {
public:
    PosixAppendFile(int fd, std::string path, long long size)
        : fd_(fd), path_(std::move(path)), size_(size) {}
    ~PosixAppendFile() override {
        syncer_.reset();  // after the sync asked for last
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
        // The thread comes with the first sync: a file synced by its writer thread has none.
        if (!syncer_) syncer_ = std::make_unique<BackgroundSync>([this] { return flush(); });
        if (const int failed = syncer_->error()) {
            error_ = failed;
            return false;
        }
        syncer_->request();
        return true;
    }

    bool syncNow() override {
        int failed = syncer_ ? syncer_->error() : 0;
        if (failed == 0) failed = flush();
        if (failed != 0) error_ = failed;
        return failed == 0;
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
    // On the sync thread, or on the caller's for syncNow().
    int flush() {
        // The data and the size, without the times nobody reads back after a crash.
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
        const int result = ::fdatasync(fd_);
#else
        const int result = ::fsync(fd_);
#endif
        return result != 0 ? errno : 0;
    }

    int fd_;
    std::string path_;
    long long size_;
    int error_ = 0;
    std::unique_ptr<BackgroundSync> syncer_;  // from the first sync()
};

class PosixAppendFiles : public AppendFiles {
public:
    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override {
        // O_NONBLOCK: a named pipe in the file's place must not hold the program. A new file is
        // created exclusively; only when the name is taken is the file there opened, never
        // through a symbolic link.
        constexpr int FLAGS = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
        int fd = ::open(path.c_str(), FLAGS | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), FLAGS);
        if (fd < 0) {
            errorNumber = errno == ENXIO ? EINVAL : errno;  // ENXIO: a pipe nobody reads
            return nullptr;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
            errorNumber = S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? EMLINK : EINVAL;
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
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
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
