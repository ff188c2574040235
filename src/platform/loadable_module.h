// A module opened at run time and one function found in it: how the executable reaches the
// program with windows (ui/windowed_main.h) without linking its display libraries. POSIX only
// (platform/posix/loadable_module.cpp); on Windows the windows are built into the executable.
#pragma once

#include <string>

namespace visor {

// Opens the module `file` from the first folder of the executable's library search path that
// holds it (its own library path first, then the system's) and returns the address of its
// exported `symbol`; nullptr when either is missing, with the system's reason in `error`.
void* FindModuleFunction(const char* file, const char* symbol, std::string& error);

}  // namespace visor
