// Small routines on file names and paths as the file dialogs and visor.ini hold them. Names kept in
// visor.ini may come from the program's Windows days, so both "/" and "\" count as separators.
#pragma once

#include <string>

namespace visor {

// The text after the last "/" or "\" (the whole text when there is none).
std::string FileNameOnly(const std::string& path);
// The text up to and including the first dot (the whole text when there is no dot).
std::string NameUpToDot(const std::string& name);
std::string TrimTrailingSpaces(const std::string& text);
// The folder a file dialog starts in, from a stored lastDirectory: without its trailing spaces, and
// with "/" for "\" when the folder was written with backslashes only.
std::string DialogDirectory(const std::string& lastDirectory);

}  // namespace visor
