// The program's command line: which device a port number stands for (--com2 /dev/ttyUSB0, as the
// variable VISOR_COM2 does), the broker to publish to, --headless with the options of a run without
// windows, and --help. Options that take a value take it as the next argument or after "=".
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
    // A run without windows, and what only such a run takes.
    bool headless = false;
    std::string settingsFile;     // --settings: the settings file to read instead of visor.ini
    std::string recordDirectory;  // --record: the folder the readings are recorded in
    std::string equFile;          // --equ: the EQU file that names the recorded addresses
    std::string error;            // what was wrong, in Spanish; empty when all was right
};

// `arguments`: the program's arguments after its name, those of the toolkit already taken out.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// The first of `arguments` that is an option only a run without windows takes ("--record"), ""
// when there is none: the program with windows refuses them before it needs a display.
std::string HeadlessOnlyOption(const std::vector<std::string>& arguments);
// What --help prints.
extern const char* const COMMAND_LINE_HELP;

}  // namespace visor
