// The command line: devices for port numbers in both spellings, --help, --headless with its own
// options, and what is refused.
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

TEST(CommandLineTest, BrokerOptionsAndNoPasswordOnTheLine) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> broker;
        std::string error;
    };
    const Case cases[] = {
        {{"--broker", "mqtt://127.0.0.1:1884", "--station", "Línea 3"},
         {{"broker", "mqtt://127.0.0.1:1884"}, {"station", "Línea 3"}},
         ""},
        {{"--broker=mqtts://b", "--broker-user=gw3", "--broker-password-file", "/etc/visor/pw", "--broker-ca",
          "ca.pem", "--broker-cert", "c.pem", "--broker-key", "k.pem", "--broker-qos", "0", "--broker-queue",
          "500", "--broker-by-exception", "60", "--discovery-prefix", "homeassistant"},
         {{"broker", "mqtts://b"},
          {"broker-user", "gw3"},
          {"broker-password-file", "/etc/visor/pw"},
          {"broker-ca", "ca.pem"},
          {"broker-cert", "c.pem"},
          {"broker-key", "k.pem"},
          {"broker-qos", "0"},
          {"broker-queue", "500"},
          {"broker-by-exception", "60"},
          {"discovery-prefix", "homeassistant"}},
         ""},
        {{"--com2", "/dev/ttyUSB0", "--station", "L2"}, {{"station", "L2"}}, ""},
        {{"--broker"}, {}, "falta el valor después de --broker"},
        {{"--station="}, {}, "falta el valor después de --station"},
        {{"--broker-password", "s3creta"},
         {},
         "la contraseña del broker no se da en la línea de órdenes: use --broker-password-file o la variable "
         "VISOR_BROKER_PASSWORD"},
        {{"--broker-password=s3creta"},
         {},
         "la contraseña del broker no se da en la línea de órdenes: use --broker-password-file o la variable "
         "VISOR_BROKER_PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(line.broker, c.broker);
        }
        // A refused password is not repeated in the message.
        EXPECT_EQ(line.error.find("s3creta"), std::string::npos);
    }
}

// A run without windows and its own options, which a run with windows refuses.
TEST(CommandLineTest, HeadlessAndItsOptions) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
        std::string settingsFile, recordDirectory, equFile;
        std::string error;
    };
    const Case cases[] = {
        {{"--headless"}, true, "", "", "", ""},
        {{"--headless", "--record", "/var/lib/visor", "--equ=planta.equ", "--settings",
          "/etc/visor/visor.ini"},
         true,
         "/etc/visor/visor.ini",
         "/var/lib/visor",
         "planta.equ",
         ""},
        // The options may come before --headless; the last of a repeated option counts.
        {{"--record=a", "--record", "b", "--headless"}, true, "", "b", "", ""},
        {{"--record", "/tmp/r"}, false, "", "", "", "--record sólo vale con --headless"},
        {{"--equ", "x.equ", "--settings", "v.ini"}, false, "", "", "", "--equ sólo vale con --headless"},
        {{"--headless", "--record"}, true, "", "", "", "falta la carpeta después de --record"},
        {{"--headless", "--equ="}, true, "", "", "", "falta el archivo después de --equ"},
        {{"--headless", "--settings"}, true, "", "", "", "falta el archivo después de --settings"},
        {{"--headless=1"}, false, "", "", "", "opción desconocida: --headless=1"},
        {{"--headless", "--recording", "x"}, true, "", "", "", "opción desconocida: --recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.headless, c.headless);
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.settingsFile, c.settingsFile);
        EXPECT_EQ(line.recordDirectory, c.recordDirectory);
        EXPECT_EQ(line.equFile, c.equFile);
    }
    // What the program with windows refuses before it looks for a display.
    EXPECT_EQ(HeadlessOnlyOption({"-platform", "offscreen", "--equ=a.equ", "--record", "r"}), "--equ");
    EXPECT_EQ(HeadlessOnlyOption({"--com2", "/dev/ttyUSB0", "--settings=/etc/visor/visor.ini"}),
              "--settings");
    EXPECT_EQ(HeadlessOnlyOption({"-platform", "offscreen", "--com2=/dev/ttyUSB0", "--recording"}), "");
}

}  // namespace
}  // namespace visor::test
