#include "publish/broker_url.h"

namespace visor {

bool ParseBrokerUrl(const std::string& url, BrokerAddress& address, std::string& error) {
    BrokerAddress parsed;
    // A user and password belong in their options; the text is never repeated, as it may hold a
    // password.
    if (url.find('@') != std::string::npos) {
        error =
            "la dirección del broker no lleva usuario ni contraseña: use --broker-user y "
            "--broker-password-file (o VISOR_BROKER_PASSWORD)";
        return false;
    }
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        rest = url.substr(8);
        parsed.tls = true;
        parsed.port = 8883;
    } else {
        error = "la dirección del broker debe empezar por mqtt:// o mqtts://: " + url;
        return false;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) {
            error = "falta el ] de la dirección IPv6: " + url;
            return false;
        }
        parsed.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "dirección del broker no válida: " + url;
                return false;
            }
            portText = after.substr(1);
            if (portText.empty()) {
                error = "falta el puerto del broker: " + url;
                return false;
            }
        }
    } else {
        const auto colon = rest.find(':');
        parsed.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            portText = rest.substr(colon + 1);
            if (portText.empty()) {
                error = "falta el puerto del broker: " + url;
                return false;
            }
        }
    }
    if (parsed.host.empty()) {
        error = "falta el nombre del broker: " + url;
        return false;
    }
    for (const char c : parsed.host)
        if (c == '/' || c == ' ' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x21 ||
            static_cast<unsigned char>(c) == 0x7F) {
            error = "dirección del broker no válida: " + url;
            return false;
        }
    if (!portText.empty()) {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
            error = "puerto del broker no válido: " + url;
            return false;
        }
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) {
            error = "puerto del broker no válido: " + url;
            return false;
        }
        parsed.port = port;
    }
    address = parsed;
    return true;
}

std::string ShownAddress(const BrokerAddress& address) {
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace visor
