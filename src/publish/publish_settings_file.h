// The publishing's own settings file, visor-mqtt.json beside visor.ini: what the window
// "Publicación MQTT" chose, as one JSON object, read and written with the nlohmann JSON library
// (a well-kept format and reader that every tool can look at). It never holds a password, only
// the name of the file that does.
//   {"broker":"mqtts://broker.planta:8883","station":"linea1","topicPrefix":"visor","user":"linea1",
//    "passwordFile":"/etc/visor/linea1.pw","caFile":"","certFile":"","keyFile":"",
//    "qos":1,"queueLimit":10000,"queueSeconds":0}
// queueSeconds > 0 keeps the readings of that many seconds while the broker is away. Beside
// these, "writable" (publish/writable_names.h), "byException" (publish/report_by_exception.h) and
// "discoveryPrefix" (publish/discovery.h), written only when they hold something.
// Missing members keep their defaults; a member of the wrong kind or a file that is no JSON
// object is refused with the cause, and the file is left as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "publish/publish_settings.h"

namespace visor {

constexpr const char* PUBLISH_SETTINGS_FILE_NAME = "visor-mqtt.json";
// The file the window writes is under 1 KB; a larger one is no settings file and is not read.
constexpr std::uint64_t PUBLISH_SETTINGS_LARGEST_FILE = 256 * 1024;

std::string EncodePublishSettings(const PublishSettings& settings);
bool DecodePublishSettings(const std::string& text, PublishSettings& settings, std::string& error);

// Reads the file at `path`; a missing file gives the defaults. False with the cause in Spanish.
bool LoadPublishSettings(const std::string& path, PublishSettings& settings, std::string& error);
bool SavePublishSettings(const std::string& path, const PublishSettings& settings, std::string& error);

// visor-mqtt.json in the folder of visor.ini at `iniPath`.
std::string PublishSettingsPath(const std::string& iniPath);

// What the program starts publishing with: the settings file's choices with the command line's
// (CommandLine::broker) on top, and the options to connect with when they name a broker.
struct StartingPublishing {
    PublishSettings settings;
    std::optional<PublishOptions> options;
    // Said at start, nothing stopped: the settings file could not be read (its defaults are
    // used, the file is kept); the password file can be read by other users.
    std::vector<std::string> warnings;
};
// False with the cause in Spanish when the command line's choices cannot be used.
bool PublishingAtStart(const std::string& settingsPath, const std::map<std::string, std::string>& given,
                       const std::string& defaultStation,
                       const std::optional<std::string>& environmentPassword, StartingPublishing& starting,
                       std::string& error);

}  // namespace visor
