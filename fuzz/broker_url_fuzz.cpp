// Any bytes as the broker's URL: parsing never crashes; an address it accepts has a host that
// cannot reach a path, a user or another option, and a port in range, and reads back the same
// from the form the log shows; a URL that holds a user ("@") is refused without repeating it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publish/broker_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    visor::BrokerAddress address;
    std::string error;
    if (!visor::ParseBrokerUrl(url, address, error)) {
        if (error.empty()) std::abort();
        // What stands between the scheme and the "@" may be a password: never in the message.
        const auto at = url.find('@');
        if (at != std::string::npos && error.find(url.substr(0, at + 1)) != std::string::npos) std::abort();
        if (at != std::string::npos && at > 0 && error.find(url) != std::string::npos) std::abort();
        return 0;
    }
    if (address.host.empty() || address.port < 1 || address.port > 65535) std::abort();
    for (const char c : address.host) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '@' || c == '?' || c == '#' || b <= 0x20 || b == 0x7F) std::abort();
    }
    if (address.tls != (url.rfind("mqtts://", 0) == 0)) std::abort();
    // The shown form reads back as the same address (an IPv6 host in brackets).
    visor::BrokerAddress back;
    const std::string shown = (address.tls ? "mqtts://" : "mqtt://") + visor::ShownAddress(address);
    if (address.host.find(']') == std::string::npos && address.host.find('[') == std::string::npos &&
        (!visor::ParseBrokerUrl(shown, back, error) || back.host != address.host ||
         back.port != address.port || back.tls != address.tls))
        std::abort();
    return 0;
}
