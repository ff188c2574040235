// Writing a stored file (visor.ini, memory images, EQU files) over the one that is there, so that
// a failure leaves the old file as it was and the file keeps what the operator gave it: its
// symbolic link, its owner and mode, its other names. POSIX, no toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visor {

// Puts `content` into the file named `path`:
// - A symbolic link is followed (also a chain of them) and its target written; a link whose
//   target does not exist yet gets the target created where it points.
// - A missing file is created; an existing one is replaced by a temporary file written beside it
//   and renamed over it, so a failure never leaves a half-written or missing file.
// - When the rename would change the file (its directory refuses new entries, the new file could
//   not get the old owner, group or mode, or the file has other hard links), it is written in place.
// - A file this user cannot write, or one that is not a regular file (a directory, a named pipe, a
//   device), is left alone and never opened in a way that could block.
// keepOldTail: bytes the old file had behind the length of `content` stay (the file never
// shrinks); otherwise the file ends where `content` ends.
// On failure returns false and describes the cause in Spanish in `error`, with the system's text.
bool ReplaceFileContent(const std::string& path, const std::vector<std::uint8_t>& content, bool keepOldTail,
                        std::string& error);

// Reads everything left in the open file `fd` into `content`; false on a read error.
bool ReadAllFrom(int fd, std::vector<std::uint8_t>& content);

}  // namespace visor
