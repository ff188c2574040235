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

}  // namespace visor
