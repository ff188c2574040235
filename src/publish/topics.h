// The names of what a gateway publishes, and the one rule that keeps them safe. Under
// visor/<station>/ go panel<N> (N = 1..3), equ/<NAME>, controller/<id>/health and status. A station or an EQU
// name becomes one topic level whatever it holds: the letters A-Z and a-z, the digits and "-", "_",
// "." stay; every other byte of its UTF-8 text is written as "%" and two upper-case hexadecimal
// digits, as in a URL: "/" is %2F, "+" %2B, "#" %23, a space %20, "%" %25, "Ñ" %C3%91. A
// subscriber finds a name by escaping it the same way; no name can reach another level or act
// as a wildcard.
#pragma once

#include <string>
#include <string_view>

namespace visor {

// The longest topic MQTT carries, in bytes.
constexpr std::size_t MQTT_LONGEST_TOPIC = 65535;

std::string TopicLevel(std::string_view utf8Text);
// True when the station's own topics and client identifier fit MQTT, and the name's topic does.
bool StationMakesTopics(const std::string& station);
bool NameMakesTopic(const std::string& station, const std::string& utf8Name);

std::string PanelTopic(const std::string& station, int panel);  // panel 0..2 -> .../panel1..3
std::string EquTopic(const std::string& station, const std::string& utf8Name);
std::string StatusTopic(const std::string& station);
// The requests to write a name: <its EQU topic>/set, answered on <its EQU topic>/set/result; the
// filter that takes the requests of every name of the station.
std::string WriteRequestTopic(const std::string& station, const std::string& utf8Name);
std::string WriteResultTopic(const std::string& station, const std::string& utf8Name);
std::string WriteRequestFilter(const std::string& station);
// .../controller/<id>/health: whether that controller answers (publish/panel_message.h).
std::string HealthTopic(const std::string& station, int controller);

}  // namespace visor
