// The program's few command-line options: which device a port number stands for
// (--com2 /dev/ttyUSB0, as the variable VISOR_COM2 does), the broker to publish to, and --help.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace visor {

struct CommandLine {
    bool help = false;
    std::map<int, std::string> devices;  // port number 1..6 -> device
    // Publishing to a broker (publish/): given values replace those of its settings file. The
    // password itself is never an option: it comes from a file or the environment.
    std::map<std::string, std::string> broker;  // "broker", "station", "broker-user", ... -> value
    std::string error;                          // what was wrong, in Spanish; empty when all was right
};

// `arguments`: the program's arguments after its name, those of the toolkit already taken out.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// What --help prints.
extern const char* const COMMAND_LINE_HELP;

}  // namespace visor
