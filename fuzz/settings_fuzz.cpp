// Any bytes as visor.ini: decoding never crashes, and what it accepts encodes back to a record
// that decodes to the same settings.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/settings_file.h"

namespace {
bool same(const visor::AppSettings& a, const visor::AppSettings& b) {
    return a.panelEnabled == b.panelEnabled && a.panelMode == b.panelMode &&
           a.panelStation == b.panelStation && a.panelSpare == b.panelSpare &&
           a.panelFrameKind == b.panelFrameKind && a.panelBase == b.panelBase &&
           a.lastFileName == b.lastFileName && a.lastDirectory == b.lastDirectory && a.comPort == b.comPort &&
           a.baudRate == b.baudRate && a.stopBits == b.stopBits && a.dataBits == b.dataBits &&
           a.parity == b.parity && a.showCoordinates == b.showCoordinates &&
           a.delayExtraMs == b.delayExtraMs && a.timeoutExtraMs == b.timeoutExtraMs;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto decoded = visor::DecodeSettings(bytes);
    if (!decoded) return 0;
    const auto again = visor::DecodeSettings(visor::EncodeSettings(*decoded));
    if (!again || !same(*decoded, *again)) std::abort();
    return 0;
}
