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

std::string TopicPrefixProblem(const std::string& prefix) {
    const std::string what =
        "el primer nivel de los temas (--topic-prefix, o \"topicPrefix\" en visor-mqtt.json)";
    if (prefix.empty()) return what + " está vacío";
    if (TopicLevel(prefix) != prefix)
        return what + " solo admite letras sin acentos, cifras, \"-\", \"_\" y \".\": " + prefix;
    return {};
}

namespace {
std::string StationRoot(const TopicRoot& root) { return root.prefix + "/" + TopicLevel(root.station) + "/"; }
}  // namespace

std::string ClientIdentifier(const TopicRoot& root) { return root.prefix + "-" + TopicLevel(root.station); }

std::string PanelTopic(const TopicRoot& root, int panel) {
    return StationRoot(root) + "panel" + std::to_string(panel + 1);
}

std::string EquTopic(const TopicRoot& root, const std::string& utf8Name) {
    return StationRoot(root) + "equ/" + TopicLevel(utf8Name);
}

std::string StatusTopic(const TopicRoot& root) { return StationRoot(root) + "status"; }

std::string WriteRequestTopic(const TopicRoot& root, const std::string& utf8Name) {
    return EquTopic(root, utf8Name) + "/set";
}

std::string WriteResultTopic(const TopicRoot& root, const std::string& utf8Name) {
    return WriteRequestTopic(root, utf8Name) + "/result";
}

std::string WriteRequestFilter(const TopicRoot& root) { return StationRoot(root) + "equ/+/set"; }

std::string HealthTopic(const TopicRoot& root, int controller) {
    return StationRoot(root) + "controller/" + std::to_string(controller) + "/health";
}

bool StationMakesTopics(const TopicRoot& root) {
    // The client identifier, <prefix>-<station>, is shorter than every topic.
    return PanelTopic(root, 2).size() <= MQTT_LONGEST_TOPIC &&
           StatusTopic(root).size() <= MQTT_LONGEST_TOPIC &&
           HealthTopic(root, 255).size() <= MQTT_LONGEST_TOPIC;
}

bool NameMakesTopic(const TopicRoot& root, const std::string& utf8Name) {
    return !utf8Name.empty() && EquTopic(root, utf8Name).size() <= MQTT_LONGEST_TOPIC;
}

}  // namespace visor
