// The command line: devices for port numbers in both spellings, --help, and what is refused.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace visor::test {
namespace {

TEST(CommandLineTest, PortsHelpAndMistakes) {
    struct Case {
        std::vector<std::string> args;
        std::map<int, std::string> devices;
        bool help;
        std::string error;
    };
    const Case cases[] = {
        {{}, {}, false, ""},
        {{"--com2", "/dev/ttyUSB0"}, {{2, "/dev/ttyUSB0"}}, false, ""},
        {{"--com1=/dev/serial/by-id/usb-x", "--com6", "/dev/ttyS9"},
         {{1, "/dev/serial/by-id/usb-x"}, {6, "/dev/ttyS9"}},
         false,
         ""},
        {{"--help"}, {}, true, ""},
        {{"--com7", "/dev/x"}, {}, false, "opción desconocida: --com7"},
        {{"--com2"}, {}, false, "falta el dispositivo después de --com2"},
        {{"--com2="}, {}, false, "falta el dispositivo después de --com2"},
        {{"visor.ini"}, {}, false, "opción desconocida: visor.ini"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(line.devices, c.devices);
        }
        EXPECT_EQ(line.help, c.help);
    }
}

}  // namespace
}  // namespace visor::test
