// The names of what a gateway publishes, and the one rule that keeps them safe. Under
// <prefix>/<station>/ (the prefix "visor" unless the settings choose another) go panel<N>
// (N = 1..3), equ/<NAME>, controller/<id>/health and status. A station or an EQU name becomes one
// topic level whatever it holds: the letters A-Z and a-z, the digits and "-", "_", "." stay; every
// other byte of its UTF-8 text is written as "%" and two upper-case hexadecimal digits, as in a
// URL: "/" is %2F, "+" %2B, "#" %23, a space %20, "%" %25, "Ñ" %C3%91. A subscriber finds a name
// by escaping it the same way; no name can reach another level or act as a wildcard. The prefix
// is used as given, so it must be a level that rule leaves as it is.
#pragma once

#include <string>
#include <string_view>

namespace visor {

// The longest topic MQTT carries, in bytes.
constexpr std::size_t MQTT_LONGEST_TOPIC = 65535;
constexpr const char* DEFAULT_TOPIC_PREFIX = "visor";

// Where one gateway's topics start: <prefix>/<station>/.
struct TopicRoot {
    std::string prefix = DEFAULT_TOPIC_PREFIX;
    std::string station;
};

std::string TopicLevel(std::string_view utf8Text);
// Why `prefix` cannot be the first level of the topics (in Spanish), or "" when it can: it must
// be one level of letters, digits, "-", "_" and "." (no "/", no wildcard, no "$" of the broker's
// own topics, no blank).
std::string TopicPrefixProblem(const std::string& prefix);
// True when the station's own topics and client identifier fit MQTT, and the name's topic does.
bool StationMakesTopics(const TopicRoot& root);
bool NameMakesTopic(const TopicRoot& root, const std::string& utf8Name);

// The broker keeps one connection per identifier: <prefix>-<station>.
std::string ClientIdentifier(const TopicRoot& root);
std::string PanelTopic(const TopicRoot& root, int panel);  // panel 0..2 -> .../panel1..3
std::string EquTopic(const TopicRoot& root, const std::string& utf8Name);
std::string StatusTopic(const TopicRoot& root);
// The requests to write a name: <its EQU topic>/set, answered on <its EQU topic>/set/result; the
// filter that takes the requests of every name of the station.
std::string WriteRequestTopic(const TopicRoot& root, const std::string& utf8Name);
std::string WriteResultTopic(const TopicRoot& root, const std::string& utf8Name);
std::string WriteRequestFilter(const TopicRoot& root);
// .../controller/<id>/health: whether that controller answers (publish/panel_message.h).
std::string HealthTopic(const TopicRoot& root, int controller);

}  // namespace visor
