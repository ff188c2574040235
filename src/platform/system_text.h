// The system's descriptions of the usual failures in Spanish, as the rest of the program speaks:
// permission, missing, busy, not a terminal, a directory, a full or read-only disk, an invalid
// argument and the other causes a file operation meets, and those of a network connection.
#pragma once

#include <string>

namespace visor {

// strerror(errnum) in Spanish; a cause outside the table reads "Error del sistema" (the callers
// show the number beside it).
std::string SystemErrorText(int errnum);
// A description the system gave in English (such as a toolkit's error string), in Spanish when it
// is one of the common causes; otherwise as it is.
std::string SpanishSystemText(const std::string& text);

}  // namespace visor
