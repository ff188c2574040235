// The system's side of replacing a stored file: the small steps that ReplaceFileContent
// (platform/stored_files.cpp) decides between, each system's own in platform/posix and
// platform/windows, and the wording of the failures both share, so that an operator reads the
// same message on either system. A step that fails leaves the old file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_text.h"

namespace visor {

// "no se puede escribir PATH: Permiso denegado".
inline std::string Described(const std::string& what, const std::string& path, int errorNumber) {
    return what + " " + path + ": " + SystemErrorText(errorNumber);
}

inline std::string NotRegular(const std::string& path) { return path + " no es un archivo común"; }

// What the system tells of the file a path stands for, its symbolic links followed, before
// anything opens it.
struct FoundFile {
    bool exists = false;        // false: nothing there yet, also the missing target of a link
    bool regular = false;       // a regular file as far as looking tells (opening tells the rest)
    bool readOnlyMark = false;  // the Windows mark, the operator's own "do not change this file"
    std::string shown;          // the file meant, as the messages name it
};

// What opening the existing file for writing told.
struct WritableFile {
    long long size = 0;
    unsigned long links = 1;  // hard links: names the file has
};

// The old file's bytes, when this user may read them.
struct OldBytes {
    enum Outcome { Read, Refused, Failed } outcome = Failed;
    int errorNumber = 0;  // for Refused and Failed
    std::vector<std::uint8_t> bytes;
};

// What writing the new content beside the file and renaming it over gave.
enum class Beside {
    Written,
    Failed,
    // The rename would change the file into another one (its folder refuses new entries; on POSIX
    // the new file could not get the old owner, group or mode; on Windows another program holds
    // it); the old file is untouched and may be written in place.
    WouldChangeTheFile,
};

// One replacement of the file `path`, step by step. Each system keeps what it must remember of
// the file between the steps (on POSIX its status and the descriptor open for writing, on
// Windows its wide-character name).
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Follows the links and looks at the file meant; false with `error` when the links cannot be
    // followed or the file cannot be looked at.
    bool find(FoundFile& found, std::string& error);
    // Opens the existing file for writing, which changes nothing yet: whether this user may write
    // it at all, and whether it is a regular file on a disk.
    bool openForWriting(WritableFile& file, std::string& error);
    OldBytes readOld();
    // Writes `content` to a temporary file beside the file meant and renames it over it; a file
    // that did not exist is created so. Nothing is left beside it.
    Beside writeBeside(const std::vector<std::uint8_t>& content, std::string& error);
    // Writes `content` over the old bytes; keepOldTail: the bytes behind it stay. `oldContent`,
    // when known, is put back should the write fail half-way.
    bool writeInPlace(const std::vector<std::uint8_t>& content, bool keepOldTail,
                      const std::vector<std::uint8_t>* oldContent, std::string& error);

private:
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace visor
