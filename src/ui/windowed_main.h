// The program with windows lives in a module of its own, libvisor-windows.so, that the executable
// loads only when it is to show windows: the executable itself then needs no display libraries,
// and `visor --headless` runs where Qt's GUI libraries are not installed. The module exports one
// C function that takes main's arguments and returns the program's exit status.
#pragma once

namespace visor {

constexpr const char* WINDOWED_MODULE_FILE = "libvisor-windows.so";
constexpr const char* WINDOWED_MAIN_SYMBOL = "visor_windowed_main";
using WindowedMain = int (*)(int argc, char** argv);

}  // namespace visor
