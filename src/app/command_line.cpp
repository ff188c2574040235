// One pass over the arguments. The options with a value that fill a field of their own are found
// in one table: a new one is a line there and a field of CommandLine.
#include "app/command_line.h"

namespace visor {

const char* const COMMAND_LINE_HELP =
    "Uso: visor [--comN DISPOSITIVO]... [--broker URL ...]\n"
    "     visor --headless [--settings ARCHIVO] [--record CARPETA] [--equ ARCHIVO] [--comN DISPOSITIVO]...\n"
    "                      [--broker URL ...]\n"
    "  --comN DISPOSITIVO  el puerto N (1 a 6) es DISPOSITIVO, por ejemplo --com2 /dev/ttyUSB0\n"
    "                      (lo mismo hace la variable de entorno VISOR_COMN)\n"
    "  --broker URL        publica las lecturas en el broker MQTT URL: mqtt://MÁQUINA[:PUERTO]\n"
    "                      (1883 si no se da) o mqtts://MÁQUINA[:PUERTO] con TLS (8883)\n"
    "  --station NOMBRE    el nombre de esta estación en los temas visor/NOMBRE/...\n"
    "                      (si no se da, la máquina y el dispositivo: planta2-ttyUSB0)\n"
    "  --topic-prefix NIVEL    el primer nivel de los temas (visor si no se da): letras, cifras,\n"
    "                          \"-\", \"_\" y \".\"\n"
    "  --broker-user USUARIO           el usuario para el broker\n"
    "  --broker-password-file ARCHIVO  la contraseña, en la primera línea de ARCHIVO\n"
    "                      (o en la variable de entorno VISOR_BROKER_PASSWORD)\n"
    "  --broker-ca ARCHIVO     las autoridades de confianza para TLS (las del sistema si no se da)\n"
    "  --broker-cert ARCHIVO   un certificado de cliente para TLS, con --broker-key ARCHIVO\n"
    "  --broker-qos 0|1        la calidad de servicio de los mensajes (1 si no se da)\n"
    "  --broker-queue N|TIEMPO cuántos mensajes esperan como mucho sin broker (10000), o de cuánto\n"
    "                          tiempo son las lecturas que esperan (90s, 10min, 2h; hasta 24h)\n"
    "  --broker-by-exception SEGUNDOS  publica el valor de un nombre solo cuando cambia (más que\n"
    "                          su banda muerta) y al menos cada SEGUNDOS; 0 lo apaga\n"
    "  --discovery-prefix PREFIJO      anuncia cada nombre como un sensor de Home Assistant, con los\n"
    "                          temas de descubrimiento PREFIJO/sensor/... (PREFIJO: homeassistant)\n"
    "  --headless          lee el controlador sin ventanas, desde el arranque hasta recibir SIGTERM\n"
    "                      o SIGINT; los errores de comunicación van a la salida de errores\n"
    "  --settings ARCHIVO  (con --headless) lee la configuración de ARCHIVO en lugar de visor.ini\n"
    "  --record CARPETA    (con --headless) graba las lecturas en CARPETA\n"
    "  --equ ARCHIVO       (con --headless) los nombres EQU de las direcciones grabadas\n"
    "  --help, -h          muestra esta ayuda\n"
    "Archivos, en la carpeta de visor.ini: visor.ini (la configuración), visor-record.ini (la\n"
    "grabación) y visor-mqtt.json (la publicación). Más en man visor.\n";

namespace {

// The broker's options, all with a value.
bool BrokerOption(const std::string& option) {
    static const char* const NAMES[] = {
        "--broker",       "--station",      "--broker-user",         "--broker-password-file",
        "--broker-ca",    "--broker-cert",  "--broker-key",          "--broker-qos",
        "--broker-queue", "--topic-prefix", "--broker-by-exception", "--discovery-prefix"};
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

struct ValueOption {
    const char* name;
    std::string CommandLine::*field;
    const char* value;  // what the value is, for "falta ... después de"
    bool headlessOnly;
};

constexpr ValueOption VALUE_OPTIONS[] = {
    {"--settings", &CommandLine::settingsFile, "el archivo", true},
    {"--record", &CommandLine::recordDirectory, "la carpeta", true},
    {"--equ", &CommandLine::equFile, "el archivo", true},
};

const ValueOption* FindValueOption(const std::string& option) {
    for (const ValueOption& o : VALUE_OPTIONS)
        if (option == o.name) return &o;
    return nullptr;
}

}  // namespace

std::string HeadlessOnlyOption(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const ValueOption* named = FindValueOption(argument.substr(0, argument.find('=')));
        if (named && named->headlessOnly) return named->name;
    }
    return "";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const char* headlessOnlyGiven = nullptr;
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
        if (!hasValue && option == "--headless") {
            line.headless = true;
            continue;
        }
        if (option == "--broker-password") {
            line.error =
                "la contraseña del broker no se da en la línea de órdenes: use --broker-password-file o la "
                "variable VISOR_BROKER_PASSWORD";
            return line;
        }
        const bool broker = BrokerOption(option);
        const int port = broker ? 0 : PortOption(option);
        const ValueOption* named = broker || port != 0 ? nullptr : FindValueOption(option);
        if (!broker && port == 0 && !named) {
            line.error = "opción desconocida: " + arguments[i];
            return line;
        }
        const std::string missing = std::string("falta ") +
                                    (broker  ? "el valor"
                                     : named ? named->value
                                             : "el dispositivo") +
                                    " después de " + option;
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                line.error = missing;
                return line;
            }
            value = arguments[++i];
        }
        if (value.empty()) {
            line.error = missing;
            return line;
        }
        if (broker) {
            line.broker[option.substr(2)] = value;
        } else if (port != 0) {
            line.devices[port] = value;
        } else {
            line.*(named->field) = value;
            if (named->headlessOnly && !headlessOnlyGiven) headlessOnlyGiven = named->name;
        }
    }
    if (headlessOnlyGiven && !line.headless)
        line.error = std::string(headlessOnlyGiven) + " sólo vale con --headless";
    return line;
}

}  // namespace visor
