// Any bytes as visor-mqtt.json: decoding never crashes nor converts a number it cannot hold; what it
// accepts is within the ranges the publishing runs with, and encodes back to a file that decodes
// to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publish/publish_settings_file.h"

namespace {
bool same(const visor::PublishSettings& a, const visor::PublishSettings& b) {
    return a.broker == b.broker && a.station == b.station && a.user == b.user &&
           a.passwordFile == b.passwordFile && a.caFile == b.caFile && a.certFile == b.certFile &&
           a.keyFile == b.keyFile && a.qos == b.qos && a.queueLimit == b.queueLimit &&
           a.queueSeconds == b.queueSeconds;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    visor::PublishSettings settings;
    settings.broker = "untouched";
    std::string error;
    if (!visor::DecodePublishSettings(text, settings, error)) {
        // Refused: the settings are left as they were, and the cause is said.
        if (settings.broker != "untouched" || error.empty()) std::abort();
        return 0;
    }
    if (settings.qos < 0 || settings.qos > 1) std::abort();
    if (settings.queueLimit < 1 || settings.queueLimit > visor::PUBLISH_LARGEST_QUEUE_LIMIT) std::abort();
    if (settings.queueSeconds < 0 || settings.queueSeconds > visor::PUBLISH_LONGEST_QUEUE_SECONDS)
        std::abort();
    visor::PublishSettings again;
    if (!visor::DecodePublishSettings(visor::EncodePublishSettings(settings), again, error) ||
        !same(settings, again))
        std::abort();
    return 0;
}
