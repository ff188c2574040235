#include "app/command_line.h"

namespace visor {

const char* const COMMAND_LINE_HELP =
    "Uso: visor [--comN DISPOSITIVO]...\n"
    "  --comN DISPOSITIVO  el puerto N (1 a 6) es DISPOSITIVO, por ejemplo --com2 /dev/ttyUSB0\n"
    "                      (lo mismo hace la variable de entorno VISOR_COMN)\n"
    "  --broker URL        publica las lecturas en el broker MQTT URL: mqtt://MÁQUINA[:PUERTO]\n"
    "                      (1883 si no se da) o mqtts://MÁQUINA[:PUERTO] con TLS (8883)\n"
    "  --station NOMBRE    el nombre de esta estación en los temas visor/NOMBRE/...\n"
    "                      (el nombre de la máquina si no se da)\n"
    "  --broker-user USUARIO           el usuario para el broker\n"
    "  --broker-password-file ARCHIVO  la contraseña, en la primera línea de ARCHIVO\n"
    "                      (o en la variable de entorno VISOR_BROKER_PASSWORD)\n"
    "  --broker-ca ARCHIVO     las autoridades de confianza para TLS (las del sistema si no se da)\n"
    "  --broker-cert ARCHIVO   un certificado de cliente para TLS, con --broker-key ARCHIVO\n"
    "  --broker-qos 0|1        la calidad de servicio de los mensajes (1 si no se da)\n"
    "  --broker-queue N        cuántos mensajes esperan como mucho sin broker (10000)\n"
    "  --help              muestra esta ayuda\n";

namespace {
// The broker's options, all with a value.
bool BrokerOption(const std::string& option) {
    static const char* const NAMES[] = {
        "--broker",      "--station",    "--broker-user", "--broker-password-file", "--broker-ca",
        "--broker-cert", "--broker-key", "--broker-qos",  "--broker-queue"};
    for (const char* name : NAMES)
        if (option == name) return true;
    return false;
}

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
        if (option == "--broker-password") {
            line.error =
                "la contraseña del broker no se da en la línea de órdenes: use --broker-password-file o la "
                "variable VISOR_BROKER_PASSWORD";
            return line;
        }
        if (BrokerOption(option)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    line.error = "falta el valor después de " + option;
                    return line;
                }
                value = arguments[++i];
            }
            if (value.empty()) {
                line.error = "falta el valor después de " + option;
                return line;
            }
            line.broker[option.substr(2)] = value;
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
