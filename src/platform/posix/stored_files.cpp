// Stored files on POSIX: the steps of a replacement (platform/file_replacement.h), reading a file
// whole, and the questions about folders. The path is first followed through its symbolic links
// to the file that is really meant; that file is looked at with lstat before anything opens it,
// so a named pipe or a device is refused without ever being opened. Opening the existing file for
// writing (which changes nothing yet) tells whether this user may write it at all; the descriptor
// stays open for a write in place. A temporary file renamed over the old one gets its owner, group
// and mode first, or the rename would change the file and is not made. Reading a file looks at it
// with stat first and opens it non-blocking, so a named pipe that takes its place meanwhile cannot
// hold the program either.
#include "platform/stored_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_replacement.h"

namespace visor {

namespace {

// The kernel's own limit for a chain of links.
constexpr int MAX_LINKS_FOLLOWED = 40;

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, for the errors a delayed write reports only at the close.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Reads everything left in the open file `fd` into `content`; false with errno set on a read error.
bool ReadAllFrom(int fd, std::vector<std::uint8_t>& content) {
    std::uint8_t chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.insert(content.end(), chunk, chunk + got);
    }
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ReadLink(const std::string& path, std::string& link) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            link.assign(buffer.data(), static_cast<std::size_t>(length));
            if (!link.empty()) return true;
            errno = ENOENT;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file `path` stands for: the end of its chain of symbolic links, looked at with lstat.
// `exists` is false when nothing is there yet (also the missing target of a link).
bool ResolveLinks(const std::string& path, std::string& target, struct stat& info, bool& exists,
                  std::string& error) {
    target = path;
    for (int followed = 0;; ++followed) {
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                error = Described("no se puede examinar", target, errno);
                return false;
            }
            exists = false;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            return true;
        }
        if (followed == MAX_LINKS_FOLLOWED) {
            error = Described("no se puede seguir el enlace", path, ELOOP);
            return false;
        }
        std::string link;
        if (!ReadLink(target, link)) {
            error = Described("no se puede leer el enlace", target, errno);
            return false;
        }
        // A relative link is relative to the directory that holds it.
        target = link.front() == '/' ? link : DirectoryOf(target) + "/" + link;
    }
}

// Creates a fresh temporary file next to `path`; invalid with errno set on failure.
FileDescriptor CreateTemporary(const std::string& path, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    errno = EEXIST;
    return FileDescriptor(-1);
}

// Writes `content` to a temporary file beside `target` and renames it over `target`. `old` is the
// file there (nullptr for none): the new one must get its owner, group and mode, or the old file
// stays untouched and the answer is WouldChangeTheFile, as it is when the directory refuses the
// temporary file.
Beside WriteBeside(const std::string& target, const std::vector<std::uint8_t>& content,
                   const struct stat* old, std::string& error) {
    std::string tempPath;
    FileDescriptor fd = CreateTemporary(target, tempPath);
    if (!fd.valid()) {
        if (old && (errno == EACCES || errno == EPERM || errno == EROFS)) return Beside::WouldChangeTheFile;
        error = Described("no se puede crear", tempPath, errno);
        return Beside::Failed;
    }
    // The owner first: a change of owner or group clears the set-id bits that the mode then restores.
    if (old && (::fchown(fd.get(), old->st_uid, old->st_gid) != 0 ||
                ::fchmod(fd.get(), old->st_mode & 07777) != 0)) {
        fd.close();
        ::unlink(tempPath.c_str());
        return Beside::WouldChangeTheFile;
    }
    bool ok = WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    int failure = errno;
    if (!fd.close() && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        error = Described("no se puede escribir", tempPath, failure);
        ::unlink(tempPath.c_str());
        return Beside::Failed;
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = Described("no se puede reemplazar", target, errno);
        ::unlink(tempPath.c_str());
        return Beside::Failed;
    }
    // Make the rename itself durable; the new content is in place either way.
    FileDescriptor directory(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return Beside::Written;
}

// Makes room for the file to grow from `oldSize` to `newSize` before any byte of it changes, so
// that a full disk refuses the write while the old content is still whole. False with errno set
// when there is no room; true also where the file system cannot reserve space ahead.
bool ReserveGrowth(int fd, off_t oldSize, off_t newSize) {
#if defined(__linux__)
    if (newSize <= oldSize) return true;
    if (::fallocate(fd, 0, oldSize, newSize - oldSize) == 0) return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return true;
    const int failure = errno;
    if (::ftruncate(fd, oldSize) != 0) {
        // The size stays as the reservation left it; the old bytes are untouched either way.
    }
    errno = failure;
    return false;
#else
    (void)fd;
    (void)oldSize;
    (void)newSize;
    return true;
#endif
}

// `oldContent`, when it could be read, is put back if the write fails half-way.
bool WriteInPlace(FileDescriptor& fd, const std::string& target, const std::vector<std::uint8_t>& content,
                  bool keepOldTail, off_t oldSize, const std::vector<std::uint8_t>* oldContent,
                  std::string& error) {
    if (!ReserveGrowth(fd.get(), oldSize, static_cast<off_t>(content.size()))) {
        error = Described("no se puede escribir", target, errno);
        fd.close();
        return false;
    }
    bool ok = WriteAll(fd.get(), content) &&
              (keepOldTail || ::ftruncate(fd.get(), static_cast<off_t>(content.size())) == 0) &&
              ::fsync(fd.get()) == 0;
    int failure = errno;
    if (!ok && oldContent && ::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), *oldContent) &&
        ::ftruncate(fd.get(), oldSize) == 0) {
        ::fsync(fd.get());  // the old bytes lie where they were: rewriting them needs no new space
    }
    if (!fd.close() && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) error = Described("no se puede escribir", target, failure);
    return ok;
}

}  // namespace

struct FileReplacement::System {
    std::string path;
    std::string target;   // the end of the path's links
    struct stat info {};  // lstat of the target, before anything opened it
    bool exists = false;
    FileDescriptor writer{-1};
};

FileReplacement::FileReplacement(const std::string& path) : system_(std::make_unique<System>()) {
    system_->path = path;
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::find(FoundFile& found, std::string& error) {
    System& s = *system_;
    if (!ResolveLinks(s.path, s.target, s.info, s.exists, error)) return false;
    found.exists = s.exists;
    found.regular = s.exists && S_ISREG(s.info.st_mode);
    found.shown = s.target;
    return true;
}

bool FileReplacement::openForWriting(WritableFile& file, std::string& error) {
    System& s = *system_;
    // Also an immutable file or one on a read-only file system refuses here.
    s.writer.reset(::open(s.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!s.writer.valid()) {
        error = Described("no se puede escribir", s.target, errno);
        return false;
    }
    struct stat opened {};
    if (::fstat(s.writer.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, s.info)) {
        error = NotRegular(s.target);  // something else took its place meanwhile
        return false;
    }
    file.size = s.info.st_size;
    file.links = s.info.st_nlink;
    return true;
}

OldBytes FileReplacement::readOld() {
    OldBytes old;
    FileDescriptor reader(
        ::open(system_->target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!reader.valid()) {
        old.errorNumber = errno;
        old.outcome = errno == EACCES ? OldBytes::Refused : OldBytes::Failed;
        return old;
    }
    if (!ReadAllFrom(reader.get(), old.bytes)) {
        old.errorNumber = errno;
        old.bytes.clear();
        return old;
    }
    old.outcome = OldBytes::Read;
    return old;
}

Beside FileReplacement::writeBeside(const std::vector<std::uint8_t>& content, std::string& error) {
    const System& s = *system_;
    return WriteBeside(s.target, content, s.exists ? &s.info : nullptr, error);
}

bool FileReplacement::writeInPlace(const std::vector<std::uint8_t>& content, bool keepOldTail,
                                   const std::vector<std::uint8_t>* oldContent, std::string& error) {
    System& s = *system_;
    return WriteInPlace(s.writer, s.target, content, keepOldTail, s.info.st_size, oldContent, error);
}

StoredFileRead ReadRegularFile(const std::string& path, std::uint64_t largest) {
    StoredFileRead result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.errorNumber = errno;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.errorNumber = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return result;
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        result.errorNumber = errno;
        return result;
    }
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.errorNumber = EINVAL;  // something else took its place meanwhile
        return result;
    }
    if (static_cast<std::uint64_t>(info.st_size) > largest) {
        result.errorNumber = EFBIG;
        return result;
    }
    if (!ReadAllFrom(fd.get(), result.bytes)) {
        result.errorNumber = errno;
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > largest) {  // it grew while it was read
        result.errorNumber = EFBIG;
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

bool FileExists(const std::string& path) {
    // Only regular files count; anything else (a named pipe, a device) is never opened, and the
    // open is non-blocking in case one takes the file's place meanwhile.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadableByOthers(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool FileWritable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

bool DirectoryWritable(const std::string& directory) { return ::access(directory.c_str(), W_OK | X_OK) == 0; }

bool MakeDirectories(const std::string& directory) {
    if (directory.empty()) return false;
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const auto slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) return false;
    return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace visor
