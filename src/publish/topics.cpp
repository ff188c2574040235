#include "publish/topics.h"

namespace visor {

std::string TopicLevel(std::string_view utf8Text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string level;
    level.reserve(utf8Text.size());
    for (const char c : utf8Text) {
        const auto b = static_cast<unsigned char>(c);
        const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                          b == '-' || b == '_' || b == '.';
        if (kept) {
            level += c;
        } else {
            level += '%';
            level += HEX[b >> 4];
            level += HEX[b & 15];
        }
    }
    return level;
}

namespace {
std::string StationRoot(const std::string& station) { return "visor/" + TopicLevel(station) + "/"; }
}  // namespace

std::string PanelTopic(const std::string& station, int panel) {
    return StationRoot(station) + "panel" + std::to_string(panel + 1);
}

std::string EquTopic(const std::string& station, const std::string& utf8Name) {
    return StationRoot(station) + "equ/" + TopicLevel(utf8Name);
}

std::string StatusTopic(const std::string& station) { return StationRoot(station) + "status"; }

std::string WriteRequestTopic(const std::string& station, const std::string& utf8Name) {
    return EquTopic(station, utf8Name) + "/set";
}

std::string WriteResultTopic(const std::string& station, const std::string& utf8Name) {
    return WriteRequestTopic(station, utf8Name) + "/result";
}

std::string WriteRequestFilter(const std::string& station) { return StationRoot(station) + "equ/+/set"; }

std::string HealthTopic(const std::string& station, int controller) {
    return StationRoot(station) + "controller/" + std::to_string(controller) + "/health";
}

bool StationMakesTopics(const std::string& station) {
    // "visor-" + the level is the client identifier, shorter than every topic.
    return PanelTopic(station, 2).size() <= MQTT_LONGEST_TOPIC &&
           StatusTopic(station).size() <= MQTT_LONGEST_TOPIC;
}

bool NameMakesTopic(const std::string& station, const std::string& utf8Name) {
    return !utf8Name.empty() && EquTopic(station, utf8Name).size() <= MQTT_LONGEST_TOPIC;
}

}  // namespace visor
