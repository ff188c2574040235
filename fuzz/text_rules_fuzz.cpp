// Any text typed into a box: reading it as a number never crashes or overflows, and decimal
// numbers written by the program read back as themselves.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/text_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long long decimal = visor::DecimalValue(text);
    visor::HexValue(text);
    if (visor::DecimalValue(visor::Decimal(decimal)) != decimal) std::abort();
    return 0;
}
