#include "app/command_line.h"

namespace visor {

const char* const COMMAND_LINE_HELP =
    "Uso: visor [--comN DISPOSITIVO]...\n"
    "  --comN DISPOSITIVO  el puerto N (1 a 6) es DISPOSITIVO, por ejemplo --com2 /dev/ttyUSB0\n"
    "                      (lo mismo hace la variable de entorno VISOR_COMN)\n"
    "  --help              muestra esta ayuda\n";

namespace {
// "--com2" -> 2; 0 when it is not a port option.
int PortOption(const std::string& option) {
    if (option.size() != 6 || option.rfind("--com", 0) != 0) return 0;
    const char n = option[5];
    return n >= '1' && n <= '6' ? n - '0' : 0;
}
}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool hasValue = false;
        if (const auto equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.erase(equals);
            hasValue = true;
        }
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        const int port = PortOption(option);
        if (port == 0) {
            line.error = "opción desconocida: " + arguments[i];
            return line;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                line.error = "falta el dispositivo después de " + option;
                return line;
            }
            value = arguments[++i];
        }
        if (value.empty()) {
            line.error = "falta el dispositivo después de " + option;
            return line;
        }
        line.devices[port] = value;
    }
    return line;
}

}  // namespace visor
