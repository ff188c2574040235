// How a stored file is replaced, the same on every system over the steps of FileReplacement
// (platform/file_replacement.h): the path is followed to the file it means; a missing file is
// created beside-and-renamed; an existing one is refused unless it is a regular file this user
// may write, then gets a temporary file renamed over it, or, where the rename would change the
// file into another one (other hard links, a folder that refuses new entries, an old tail that
// cannot be read), its new content written over the old bytes in place.
#include "platform/stored_files.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/file_replacement.h"

namespace visor {

namespace {

// `content` followed by the bytes the old file had beyond its length.
std::vector<std::uint8_t> WithOldTail(const std::vector<std::uint8_t>& content,
                                      const std::vector<std::uint8_t>& old) {
    if (old.size() <= content.size()) return content;
    std::vector<std::uint8_t> full = old;
    std::copy(content.begin(), content.end(), full.begin());
    return full;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::vector<std::uint8_t>& content, bool keepOldTail,
                        std::string& error) {
    if (path.empty()) {
        error = Described("no se puede crear", "\"\"", ENOENT);
        return false;
    }
    FileReplacement replacement(path);
    FoundFile found;
    if (!replacement.find(found, error)) return false;
    if (!found.exists) return replacement.writeBeside(content, error) == Beside::Written;
    if (!found.regular) {
        error = NotRegular(found.shown);
        return false;
    }
    // A rename would pass the mark by.
    if (found.readOnlyMark) {
        error = Described("no se puede escribir", found.shown, EACCES);
        return false;
    }
    // Nothing is truncated, so a refusal here leaves the file as it was.
    WritableFile file;
    if (!replacement.openForWriting(file, error)) return false;

    // The old bytes, read once when first needed: the tail to keep, and what to put back should a
    // write in place fail half-way.
    std::optional<OldBytes> old;
    const auto oldBytes = [&]() -> const OldBytes& {
        if (!old) old = replacement.readOld();
        return *old;
    };

    // A rename would separate the file from its other hard links.
    bool renaming = file.links == 1;
    if (renaming && keepOldTail) {
        switch (oldBytes().outcome) {
            case OldBytes::Read:
                break;
            case OldBytes::Refused:
                renaming = false;  // written in place the tail stays without being read
                break;
            case OldBytes::Failed:
                error = Described("no se puede leer", found.shown, oldBytes().errorNumber);
                return false;
        }
    }
    if (renaming) {
        const std::vector<std::uint8_t>& full =
            keepOldTail ? WithOldTail(content, oldBytes().bytes) : content;
        switch (replacement.writeBeside(full, error)) {
            case Beside::Written:
                return true;
            case Beside::Failed:
                return false;
            case Beside::WouldChangeTheFile:
                break;
        }
    }
    // A file this user may not read is written without the net.
    const OldBytes& net = oldBytes();
    const bool whole = net.outcome == OldBytes::Read && static_cast<long long>(net.bytes.size()) == file.size;
    return replacement.writeInPlace(content, keepOldTail, whole ? &net.bytes : nullptr, error);
}

}  // namespace visor
