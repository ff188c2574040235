#include "publish/discovery.h"

#include <nlohmann/json.hpp>

namespace visor {

std::string DiscoveryId(std::string_view utf8Text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string id;
    id.reserve(utf8Text.size());
    for (const char c : utf8Text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            id += c;
        } else {
            id += '_';
            id += HEX[b >> 4];
            id += HEX[b & 15];
        }
    }
    return id;
}

std::string DiscoveryPrefixProblem(const std::string& prefix) {
    const std::string what =
        "el prefijo del descubrimiento de Home Assistant (--discovery-prefix, o \"discoveryPrefix\" en "
        "visor-mqtt.json)";
    if (prefix.empty()) return what + " está vacío";
    if (TopicLevel(prefix) != prefix)
        return what + " solo admite letras sin acentos, cifras, \"-\", \"_\" y \".\": " + prefix;
    return {};
}

std::string DiscoveryTopic(const std::string& discoveryPrefix, const TopicRoot& root,
                           const std::string& utf8Name) {
    // The node names the gateway ("-" is never part of an identifier's own text).
    return discoveryPrefix + "/sensor/" + DiscoveryId(root.prefix) + "-" + DiscoveryId(root.station) + "/" +
           DiscoveryId(utf8Name) + "/config";
}

std::string DiscoveryConfig(const TopicRoot& root, const std::string& utf8Name, int controller, int qos) {
    using Json = nlohmann::ordered_json;
    const std::string state = EquTopic(root, utf8Name);
    const std::string health = HealthTopic(root, controller);
    // The device's identifier: the controller's own level of the topics.
    const std::string device = health.substr(0, health.size() - std::string("/health").size());
    const Json config = {
        {"name", utf8Name},
        {"unique_id", state},
        {"state_topic", state},
        {"value_template", "{{ value_json.value }}"},
        {"json_attributes_topic", state},
        {"json_attributes_template",
         "{{ {'time': value_json.time, 'quality': value_json.quality, 'seq': value_json.seq} | tojson }}"},
        {"state_class", "measurement"},
        {"qos", qos},
        {"availability_mode", "all"},
        {"availability",
         Json::array({{{"topic", StatusTopic(root)},
                       {"payload_available", "online"},
                       {"payload_not_available", "offline"}},
                      {{"topic", health},
                       {"value_template", "{{ 'online' if value_json.state == 'answering' else 'offline' }}"},
                       {"payload_available", "online"},
                       {"payload_not_available", "offline"}}})},
        {"device",
         {{"identifiers", Json::array({device})},
          {"name", root.station + " controlador " + std::to_string(controller)},
          {"model", "controlador en la línea de Visor"}}},
        {"origin", {{"name", "Visor"}}},
    };
    // A name is UTF-8 made from the EQU table's own bytes; a byte that is no UTF-8 is shown, not thrown.
    return config.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace visor
