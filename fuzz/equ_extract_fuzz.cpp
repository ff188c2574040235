// Any bytes as a controller program file: the EQU extraction never crashes or reads out of bounds,
// and a failure names the line it stopped at.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/equ_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string program(reinterpret_cast<const char*>(data), size);
    const visor::EquExtraction result = visor::ExtractEquNames(program);
    if (result.error && result.failedLine < 1) std::abort();
    return 0;
}
