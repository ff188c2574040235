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
          "500"},
         {{"broker", "mqtts://b"},
          {"broker-user", "gw3"},
          {"broker-password-file", "/etc/visor/pw"},
          {"broker-ca", "ca.pem"},
          {"broker-cert", "c.pem"},
          {"broker-key", "k.pem"},
          {"broker-qos", "0"},
          {"broker-queue", "500"}},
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

}  // namespace
}  // namespace visor::test
