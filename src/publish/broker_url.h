// The broker's address as the user writes it: mqtt://HOST[:PORT] (port 1883 when not given) or
// mqtts://HOST[:PORT] for TLS (port 8883); an IPv6 address goes in brackets, mqtt://[::1]:1883.
#pragma once

#include <string>

namespace visor {

struct BrokerAddress {
    std::string host;
    int port = 1883;
    bool tls = false;
};

// False with the cause in Spanish in `error` when `url` is not such an address.
bool ParseBrokerUrl(const std::string& url, BrokerAddress& address, std::string& error);
// "HOST:PORT" ("[::1]:1883") for the log.
std::string ShownAddress(const BrokerAddress& address);

}  // namespace visor
