// Home Assistant's MQTT discovery (visor-mqtt.json's "discoveryPrefix", or --discovery-prefix):
// each named address becomes a sensor of Home Assistant without a line of its configuration. One
// retained configuration message per name, on
//   <discovery prefix>/sensor/<prefix>-<station>/<NAME>/config
// (each part written with DiscoveryId), in the format Home Assistant documents for its MQTT
// discovery: the name, a unique_id (the name's own topic, unique on the broker), the state topic
// with a value_template that takes "value" from the name's JSON, the time, quality and sequence
// number as attributes, and its availability from two topics that must both say so
// (availability_mode "all"): the station's status ("online"/"offline", the last will) and its
// controller's health ("answering" is online). Each controller is one device, identified by its
// topics' root (<prefix>/<station>/controller/<id>), its sensors the names read from it.
#pragma once

#include <string>
#include <string_view>

#include "publish/topics.h"

namespace visor {

constexpr const char* DEFAULT_DISCOVERY_PREFIX = "homeassistant";

// A text as one identifier of a discovery topic, which Home Assistant takes only of the letters
// A-Z and a-z, the digits, "_" and "-": the letters and digits stay, every other byte of its UTF-8
// text becomes "_" and two upper-case hexadecimal digits ("_" is _5F, "-" _2D, a space _20, "Ñ"
// _C3_91), so that two texts never make one identifier.
std::string DiscoveryId(std::string_view utf8Text);
// Why `prefix` cannot be the discovery prefix (in Spanish), or "" when it can: one level, as a
// topic prefix.
std::string DiscoveryPrefixProblem(const std::string& prefix);

std::string DiscoveryTopic(const std::string& discoveryPrefix, const TopicRoot& root,
                           const std::string& utf8Name);
// The configuration of the name's sensor, read from `controller`; `qos` is the one its messages
// are published with.
std::string DiscoveryConfig(const TopicRoot& root, const std::string& utf8Name, int controller, int qos);

}  // namespace visor
