// Any bytes as an EQU file: reading never crashes, and a complete file's names written out and
// read again are the same names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/equ_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const visor::EquFileDecoding first = visor::DecodeEquFile(bytes);
    if (!first.complete) return 0;
    visor::EquNames names{};
    for (std::size_t k = 0; k < first.names.size(); ++k) names[k] = first.names[k];
    const visor::EquFileDecoding again = visor::DecodeEquFile(visor::EncodeEquFile(names));
    if (!again.complete || again.names != first.names) std::abort();
    return 0;
}
