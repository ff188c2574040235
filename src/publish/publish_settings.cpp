#include "publish/publish_settings.h"

#include "platform/stored_files.h"
#include "publish/discovery.h"
#include "publish/topics.h"

namespace visor {

namespace {
bool WholeNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}
}  // namespace

std::string DefaultStation(const std::string& hostName, const std::string& device) {
    std::string line = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char& c : line)
        if (c == '/' || c == '\\') c = '-';
    const std::string host = hostName.empty() ? "visor" : hostName;
    return line.empty() ? host : host + "-" + line;
}

bool ApplyBrokerOptions(const std::map<std::string, std::string>& given, PublishSettings& settings,
                        std::string& error) {
    for (const auto& [name, value] : given) {
        if (name == "broker") {
            settings.broker = value;
        } else if (name == "station") {
            settings.station = value;
        } else if (name == "discovery-prefix") {
            settings.discoveryPrefix = value;
        } else if (name == "topic-prefix") {
            settings.topicPrefix = value;
        } else if (name == "broker-user") {
            settings.user = value;
        } else if (name == "broker-password-file") {
            settings.passwordFile = value;
        } else if (name == "broker-ca") {
            settings.caFile = value;
        } else if (name == "broker-cert") {
            settings.certFile = value;
        } else if (name == "broker-key") {
            settings.keyFile = value;
        } else if (name == "broker-qos") {
            if (!WholeNumber(value, 0, 1, settings.qos)) {
                error = "--broker-qos debe ser 0 o 1: " + value;
                return false;
            }
        } else if (name == "broker-by-exception") {
            // At least every N seconds; 0 turns off what the settings file chose.
            if (!WholeNumber(value, 0, BY_EXCEPTION_LONGEST_SECONDS, settings.byException.everySeconds)) {
                error = "--broker-by-exception debe ser un número de segundos de 0 (apagado) a " +
                        std::to_string(BY_EXCEPTION_LONGEST_SECONDS) + ": " + value;
                return false;
            }
        } else if (name == "broker-queue") {
            // N messages, or a span of readings: 90s, 10min, 2h.
            const auto unit = value.find_first_not_of("0123456789");
            const std::string suffix = unit == std::string::npos ? "" : value.substr(unit);
            const int scale = suffix == "s" ? 1 : suffix == "min" ? 60 : suffix == "h" ? 3600 : 0;
            int number = 0;
            if (suffix.empty() && WholeNumber(value, 1, PUBLISH_LARGEST_QUEUE_LIMIT, settings.queueLimit)) {
                settings.queueSeconds = 0;
            } else if (scale > 0 &&
                       WholeNumber(value.substr(0, unit), 1, PUBLISH_LONGEST_QUEUE_SECONDS, number) &&
                       number * scale <= PUBLISH_LONGEST_QUEUE_SECONDS) {
                settings.queueSeconds = number * scale;
                settings.queueLimit = PUBLISH_LARGEST_QUEUE_LIMIT;
            } else {
                error =
                    "--broker-queue debe ser un número de mensajes mayor que 0, o un tiempo de lecturas de "
                    "hasta 24 h (90s, 10min, 2h): " +
                    value;
                return false;
            }
        }
    }
    return true;
}

std::optional<std::string> ReadPasswordFile(const std::string& path) {
    // A password is one short line; anything larger is no password file.
    StoredFileRead read = ReadRegularFile(path, 64 * 1024);
    if (!read.ok) return std::nullopt;
    std::string text(read.bytes.begin(), read.bytes.end());
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    return text;
}

bool MakePublishOptions(const PublishSettings& settings, const std::string& defaultStation,
                        const std::optional<std::string>& environmentPassword, PublishOptions& options,
                        std::string& error) {
    PublishOptions made;
    if (!ParseBrokerUrl(settings.broker, made.address, error)) return false;
    made.station = settings.station.empty() ? defaultStation : settings.station;
    if (made.station.empty()) made.station = "visor";
    if (const std::string problem = TopicPrefixProblem(settings.topicPrefix); !problem.empty()) {
        error = problem;
        return false;
    }
    made.topicPrefix = settings.topicPrefix;
    if (!StationMakesTopics(made.topics())) {
        error = "el nombre de la estación es demasiado largo para los temas del broker (" +
                std::to_string(made.station.size()) + " bytes)";
        return false;
    }
    made.user = settings.user;
    if (!settings.passwordFile.empty()) {
        const auto password = ReadPasswordFile(settings.passwordFile);
        if (!password) {
            error = "no se puede leer el archivo de la contraseña del broker: " + settings.passwordFile;
            return false;
        }
        made.password = *password;
    } else if (environmentPassword) {
        made.password = *environmentPassword;
    }
    if (!made.password.empty() && made.user.empty()) {
        error = "una contraseña para el broker necesita un usuario (--broker-user)";
        return false;
    }
    if (!made.address.tls && (!settings.caFile.empty() || !settings.certFile.empty())) {
        error = "los certificados necesitan una dirección mqtts://";
        return false;
    }
    if (settings.certFile.empty() != settings.keyFile.empty()) {
        error =
            "el certificado de cliente necesita su clave, y la clave su certificado (--broker-cert y "
            "--broker-key)";
        return false;
    }
    const std::pair<const std::string*, const char*> files[] = {
        {&settings.caFile, "las autoridades (--broker-ca)"},
        {&settings.certFile, "el certificado de cliente (--broker-cert)"},
        {&settings.keyFile, "la clave del certificado de cliente (--broker-key)"}};
    for (const auto& [path, what] : files)
        if (!path->empty() && !FileExists(*path)) {
            error = std::string("no se puede leer el archivo de ") + what + ": " + *path;
            return false;
        }
    made.caFile = settings.caFile;
    made.certFile = settings.certFile;
    made.keyFile = settings.keyFile;
    made.qos = settings.qos;
    made.queueLimit = settings.queueLimit;
    made.queueSeconds = settings.queueSeconds;
    made.writable = settings.writable;
    made.byException = settings.byException;
    if (!settings.discoveryPrefix.empty()) {
        if (const std::string problem = DiscoveryPrefixProblem(settings.discoveryPrefix); !problem.empty()) {
            error = problem;
            return false;
        }
    }
    made.discoveryPrefix = settings.discoveryPrefix;
    options = made;
    return true;
}

}  // namespace visor
