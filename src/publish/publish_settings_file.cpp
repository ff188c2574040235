#include "publish/publish_settings_file.h"

#include <nlohmann/json.hpp>

#include "platform/stored_files.h"

namespace visor {

namespace {
using nlohmann::json;

template <class T>
bool Take(const json& object, const char* name, T& value, std::string& error) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    try {
        value = it->get<T>();
    } catch (const json::exception&) {
        error = std::string("el valor de \"") + name + "\" no es válido";
        return false;
    }
    return true;
}
}  // namespace

std::string EncodePublishSettings(const PublishSettings& s) {
    const json object = {{"broker", s.broker},
                         {"station", s.station},
                         {"user", s.user},
                         {"passwordFile", s.passwordFile},
                         {"caFile", s.caFile},
                         {"certFile", s.certFile},
                         {"keyFile", s.keyFile},
                         {"qos", s.qos},
                         {"queueLimit", s.queueLimit}};
    return object.dump(2) + "\n";
}

bool DecodePublishSettings(const std::string& text, PublishSettings& settings, std::string& error) {
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        error = "no es un objeto JSON";
        return false;
    }
    PublishSettings s;
    if (!Take(object, "broker", s.broker, error) || !Take(object, "station", s.station, error) ||
        !Take(object, "user", s.user, error) || !Take(object, "passwordFile", s.passwordFile, error) ||
        !Take(object, "caFile", s.caFile, error) || !Take(object, "certFile", s.certFile, error) ||
        !Take(object, "keyFile", s.keyFile, error) || !Take(object, "qos", s.qos, error) ||
        !Take(object, "queueLimit", s.queueLimit, error))
        return false;
    if (s.qos < 0 || s.qos > 1) {
        error = "el valor de \"qos\" debe ser 0 o 1";
        return false;
    }
    if (s.queueLimit < 1) {
        error = "el valor de \"queueLimit\" debe ser mayor que 0";
        return false;
    }
    settings = s;
    return true;
}

bool LoadPublishSettings(const std::string& path, PublishSettings& settings, std::string& error) {
    if (!PathExists(path)) {
        settings = {};
        return true;
    }
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        error = "no se puede leer " + path;
        return false;
    }
    if (!DecodePublishSettings(std::string(bytes->begin(), bytes->end()), settings, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool SavePublishSettings(const std::string& path, const PublishSettings& settings, std::string& error) {
    const std::string text = EncodePublishSettings(settings);
    return ReplaceFileContent(path, std::vector<std::uint8_t>(text.begin(), text.end()), false, error);
}

std::string PublishSettingsPath(const std::string& iniPath) {
    const auto slash = iniPath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : iniPath.substr(0, slash + 1)) +
           PUBLISH_SETTINGS_FILE_NAME;
}

bool PublishingAtStart(const std::string& settingsPath, const std::map<std::string, std::string>& given,
                       const std::string& hostName, const std::optional<std::string>& environmentPassword,
                       StartingPublishing& starting, std::string& error) {
    StartingPublishing made;
    if (!LoadPublishSettings(settingsPath, made.settings, made.warning)) made.settings = {};
    if (!ApplyBrokerOptions(given, made.settings, error)) return false;
    if (!made.settings.broker.empty()) {
        PublishOptions options;
        if (!MakePublishOptions(made.settings, hostName, environmentPassword, options, error)) return false;
        made.options = options;
    }
    starting = made;
    return true;
}

}  // namespace visor
