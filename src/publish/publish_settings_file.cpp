#include "publish/publish_settings_file.h"

#include <cerrno>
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

// A whole number from `low` to `high`; anything else, a fraction or a number beyond any integer
// type included, is refused before it is converted.
bool TakeWhole(const json& object, const char* name, long long low, long long high, int& value,
               const std::string& range, std::string& error) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_number()) {
        error = std::string("el valor de \"") + name + "\" no es válido";
        return false;
    }
    bool inRange = false;
    long long whole = 0;
    if (it->is_number_unsigned()) {
        const auto u = it->get<unsigned long long>();
        inRange = u <= static_cast<unsigned long long>(high) && static_cast<long long>(u) >= low;
        whole = inRange ? static_cast<long long>(u) : 0;
    } else if (it->is_number_integer()) {
        whole = it->get<long long>();
        inRange = whole >= low && whole <= high;
    }
    if (!inRange) {
        error = std::string("el valor de \"") + name + "\" debe ser " + range;
        return false;
    }
    value = static_cast<int>(whole);
    return true;
}
}  // namespace

std::string EncodePublishSettings(const PublishSettings& s) {
    json object = {{"broker", s.broker},
                   {"station", s.station},
                   {"topicPrefix", s.topicPrefix},
                   {"user", s.user},
                   {"passwordFile", s.passwordFile},
                   {"caFile", s.caFile},
                   {"certFile", s.certFile},
                   {"keyFile", s.keyFile},
                   {"qos", s.qos},
                   {"queueLimit", s.queueLimit},
                   {"queueSeconds", s.queueSeconds}};
    // Written only when there is one, so a file that allows nothing looks as it always did.
    if (!s.writable.empty()) object["writable"] = EncodeWritableNames(s.writable);
    if (!s.discoveryPrefix.empty()) object["discoveryPrefix"] = s.discoveryPrefix;
    if (s.byException != ExceptionReporting{})
        object["byException"] = EncodeExceptionReporting(s.byException);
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
        !Take(object, "topicPrefix", s.topicPrefix, error) ||
        !Take(object, "discoveryPrefix", s.discoveryPrefix, error) || !Take(object, "user", s.user, error) ||
        !Take(object, "passwordFile", s.passwordFile, error) || !Take(object, "caFile", s.caFile, error) ||
        !Take(object, "certFile", s.certFile, error) || !Take(object, "keyFile", s.keyFile, error) ||
        !TakeWhole(object, "qos", 0, 1, s.qos, "0 o 1", error) ||
        !TakeWhole(object, "queueLimit", 1, PUBLISH_LARGEST_QUEUE_LIMIT, s.queueLimit,
                   "un número entero de 1 a " + std::to_string(PUBLISH_LARGEST_QUEUE_LIMIT), error) ||
        !TakeWhole(object, "queueSeconds", 0, PUBLISH_LONGEST_QUEUE_SECONDS, s.queueSeconds,
                   "un número entero de segundos de 0 a " + std::to_string(PUBLISH_LONGEST_QUEUE_SECONDS),
                   error) ||
        !DecodeWritableNames(object, s.writable, error) ||
        !DecodeExceptionReporting(object, s.byException, error))
        return false;
    settings = s;
    return true;
}

bool LoadPublishSettings(const std::string& path, PublishSettings& settings, std::string& error) {
    if (!PathExists(path)) {
        settings = {};
        return true;
    }
    const StoredFileRead read = ReadRegularFile(path, PUBLISH_SETTINGS_LARGEST_FILE);
    if (!read.ok) {
        error = read.errorNumber == EFBIG ? path + ": el archivo es demasiado grande (más de " +
                                                std::to_string(PUBLISH_SETTINGS_LARGEST_FILE / 1024) +
                                                " KB); no es un archivo de la publicación"
                                          : "no se puede leer " + path;
        return false;
    }
    if (!DecodePublishSettings(std::string(read.bytes.begin(), read.bytes.end()), settings, error)) {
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
                       const std::string& defaultStation,
                       const std::optional<std::string>& environmentPassword, StartingPublishing& starting,
                       std::string& error) {
    StartingPublishing made;
    std::string warning;
    if (!LoadPublishSettings(settingsPath, made.settings, warning)) {
        made.settings = {};
        made.warnings.push_back(warning);
    }
    if (!ApplyBrokerOptions(given, made.settings, error)) return false;
    if (made.settings.broker.empty()) {
        // Options of a publishing that is not there would be ignored in silence.
        for (const auto& [name, value] : given)
            if (name != "broker") {
                error =
                    "--" + name + " necesita --broker (o un broker en " + PUBLISH_SETTINGS_FILE_NAME + ")";
                return false;
            }
    } else {
        PublishOptions options;
        if (!MakePublishOptions(made.settings, defaultStation, environmentPassword, options, error))
            return false;
        made.options = options;
        if (!made.settings.passwordFile.empty() && ReadableByOthers(made.settings.passwordFile))
            made.warnings.push_back("otros usuarios pueden leer el archivo de la contraseña del broker " +
                                    made.settings.passwordFile + "; protéjalo con chmod 600");
    }
    starting = made;
    return true;
}

}  // namespace visor
