// Files that grow by appending, for a recording that must survive a crash: every append reaches
// the system at once (a killed program loses nothing it appended), sync() hands it to the disk,
// and a failed append takes back what it wrote of itself, so the file ends with whole appends.
// One implementation per system: platform/posix and platform/windows, over the sync thread they
// share (platform/background_sync.h), which a file starts at its first sync() and never for
// syncNow().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace visor {

class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Writes `bytes` at the end. On failure (a full disk, a removed device) the file is cut back
    // to its size before, and errorNumber() says why.
    virtual bool append(std::string_view bytes) = 0;
    // Hands everything appended so far to the disk (fsync) without waiting for it: a slow disk
    // must not hold the caller. False when an earlier hand-over failed (errorNumber() says why).
    // The file waits for the one under way when it is closed.
    virtual bool sync() = 0;
    // Hands everything appended so far to the disk and waits for it, for a caller that is a
    // thread of its own for the file's work (platform/queued_append_files.h): no other thread is
    // woken for it. False when it or an earlier hand-over failed (errorNumber() says why).
    virtual bool syncNow() = 0;
    virtual long long size() const = 0;
    // The file is still reached by its name: false once its folder was removed, renamed or
    // unmounted, when appending would go on writing into a file nobody can find.
    virtual bool stillNamed() const = 0;
    // The errno value of the last failure.
    virtual int errorNumber() const = 0;
};

class AppendFiles {
public:
    virtual ~AppendFiles() = default;
    // Opens `path` for appending, creating it when missing (exclusively: a name taken meanwhile
    // opens what took it, under the rules that follow); nullptr with `errorNumber` set when it
    // cannot be opened. What is at the name is never followed nor waited on: a symbolic link
    // (ELOOP), a named pipe or a device (EINVAL), a folder (EISDIR) and a file with other hard
    // links (EMLINK) are refused.
    virtual std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) = 0;
    // True when `path` is a folder.
    virtual bool isFolder(const std::string& path) = 0;
    // True when this user may create files in the folder `path`.
    virtual bool canCreateIn(const std::string& path) = 0;
    // True when anything has the name `path`.
    virtual bool exists(const std::string& path) = 0;
    // Up to `count` bytes from the end of the regular file `path`; empty when it has none or
    // cannot be read.
    virtual std::string tail(const std::string& path, std::size_t count) = 0;
};

// The system's files.
AppendFiles& SystemAppendFiles();

}  // namespace visor
