// Any bytes as a station and an EQU name (split at the first zero byte): each becomes exactly one
// topic level of safe characters, with no wildcard and no level separator, from which the original
// bytes read back; so no two names share a topic and no name reaches another level.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publish/topics.h"

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void CheckLevel(const std::string& text) {
    const std::string level = visor::TopicLevel(text);
    std::string back;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const char c = level[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (plain) {
            back += c;
            continue;
        }
        if (c != '%' || i + 2 >= level.size() || HexValue(level[i + 1]) < 0 || HexValue(level[i + 2]) < 0)
            std::abort();
        back += static_cast<char>(HexValue(level[i + 1]) * 16 + HexValue(level[i + 2]));
        i += 2;
    }
    if (back != text) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto zero = bytes.find('\0');
    const std::string station = bytes.substr(0, zero);
    const std::string name = zero == std::string::npos ? std::string() : bytes.substr(zero + 1);
    CheckLevel(station);
    CheckLevel(name);
    const std::string topic = visor::EquTopic({"visor", station}, name);
    int separators = 0;
    for (const char c : topic) {
        if (c == '/') ++separators;
        if (c == '+' || c == '#' || c == '\0') std::abort();
    }
    if (separators != 3 || topic.rfind("visor/", 0) != 0) std::abort();
    if (visor::NameMakesTopic({"visor", station}, name) !=
        (!name.empty() && topic.size() <= visor::MQTT_LONGEST_TOPIC))
        std::abort();
    return 0;
}
