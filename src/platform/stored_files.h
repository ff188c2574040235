// The program's stored files (visor.ini, memory images, EQU files, exports) as the system keeps
// them: replacing one safely, reading one whole, and the few questions about folders the settings'
// location asks. Paths are UTF-8 text with "/" (or, on Windows, also "\") between names. How a
// file is replaced is decided once, in platform/stored_files.cpp, over each system's steps
// (platform/file_replacement.h); those steps and the rest have one implementation per system:
// platform/posix and platform/windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace visor {

// Puts `content` into the file named `path`, so that a failure leaves the old file as it was and
// the file keeps what the operator gave it:
// - A symbolic link is followed (also a chain of them) and its target written; on POSIX a link
//   whose target does not exist yet gets the target created where it points.
// - A missing file is created; an existing one is replaced by a temporary file written beside it
//   and renamed over it, so a failure never leaves a half-written or missing file.
// - When the rename would change the file (its folder refuses new entries; on POSIX the new file
//   could not get the old owner, group or mode; the file has other hard links), it is written in
//   place.
// - A file this user cannot write (on Windows also one marked read-only), or one that is not a
//   regular file (a directory, a named pipe, a device), is left alone and never opened in a way
//   that could block.
// keepOldTail: bytes the old file had behind the length of `content` stay (the file never
// shrinks); otherwise the file ends where `content` ends.
// On failure returns false and describes the cause in Spanish in `error`, with the system's text
// (platform/system_text.h): "no se puede escribir PATH: Permiso denegado".
bool ReplaceFileContent(const std::string& path, const std::vector<std::uint8_t>& content, bool keepOldTail,
                        std::string& error);

// What reading a file whole gave: its bytes, or the cause as an errno value (EISDIR for a
// directory, EINVAL for another file that is not a regular one).
struct StoredFileRead {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    int errorNumber = 0;
};
// Reads the whole regular file at `path`; anything else (a directory, a named pipe, a device) is
// refused without being read or waited on, and so is a file of more than `largest` bytes (EFBIG),
// before its content is read.
StoredFileRead ReadRegularFile(const std::string& path, std::uint64_t largest = UINT64_MAX);

inline std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    StoredFileRead read = ReadRegularFile(path);
    if (!read.ok) return std::nullopt;
    return std::move(read.bytes);
}

// True when `path` is a regular file that can be opened for reading.
bool FileExists(const std::string& path);
// True when anything at all has the name `path`: a file, a folder, a link (even a dangling one).
bool PathExists(const std::string& path);
// True when users other than the file's owner may read the file at `path` (its group or everyone,
// on POSIX); always false on Windows, whose access lists say more than one answer can.
bool ReadableByOthers(const std::string& path);
// True when `path` is a regular file this user may write (on Windows also not marked read-only).
bool FileWritable(const std::string& path);
// True when this user may create files in the folder `directory`.
bool DirectoryWritable(const std::string& directory);
// Creates `directory` and its missing parents (on POSIX mode 0700 for new ones); false when it cannot.
bool MakeDirectories(const std::string& directory);

}  // namespace visor
