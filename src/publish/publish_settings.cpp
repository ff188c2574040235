#include "publish/publish_settings.h"

#include "platform/stored_files.h"

namespace visor {

namespace {
bool WholeNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}
}  // namespace

bool ApplyBrokerOptions(const std::map<std::string, std::string>& given, PublishSettings& settings,
                        std::string& error) {
    for (const auto& [name, value] : given) {
        if (name == "broker") {
            settings.broker = value;
        } else if (name == "station") {
            settings.station = value;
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
        } else if (name == "broker-queue") {
            if (!WholeNumber(value, 1, 100000000, settings.queueLimit)) {
                error = "--broker-queue debe ser un número de mensajes mayor que 0: " + value;
                return false;
            }
        }
    }
    return true;
}

std::optional<std::string> ReadPasswordFile(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    return text;
}

bool MakePublishOptions(const PublishSettings& settings, const std::string& hostName,
                        const std::optional<std::string>& environmentPassword, PublishOptions& options,
                        std::string& error) {
    PublishOptions made;
    if (!ParseBrokerUrl(settings.broker, made.address, error)) return false;
    made.station = settings.station.empty() ? hostName : settings.station;
    if (made.station.empty()) made.station = "visor";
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
    made.caFile = settings.caFile;
    made.certFile = settings.certFile;
    made.keyFile = settings.keyFile;
    made.qos = settings.qos;
    made.queueLimit = settings.queueLimit;
    options = made;
    return true;
}

}  // namespace visor
