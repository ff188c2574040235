// Any bytes as a controller program file: the EQU extraction never crashes or reads out of bounds;
// every name a line gives lands inside the table and holds at most 11 characters; the table holds,
// for each address, the name of the last line before a failure that named it (11 spaces for the
// others); and a failure names a line of the file that is neither a comment nor a good EQU line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/equ_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string program(reinterpret_cast<const char*>(data), size);
    const visor::EquExtraction result = visor::ExtractEquNames(program);

    const std::vector<std::string> lines = visor::ProgramLines(program);
    std::size_t kept = 0;
    for (const std::string& line : lines) {
        if (line.find('\r') != std::string::npos) std::abort();  // a CR always ends a line
        kept += line.size();
    }
    if (kept > size) std::abort();

    visor::EquNames want;
    visor::ClearEquNames(want);
    int failedLine = 0;
    for (std::size_t i = 0; i < lines.size() && failedLine == 0; ++i) {
        const visor::EquScan scan = visor::ScanEquLine(lines[i]);
        if (scan.kind == visor::EquScan::Found) {
            if (scan.address < 0 || scan.address >= visor::EQU_NAME_COUNT) std::abort();
            if (scan.name.size() > static_cast<std::size_t>(visor::EQU_EXTRACTED_LENGTH)) std::abort();
            want[static_cast<std::size_t>(scan.address)] = scan.name;
        } else if (scan.kind != visor::EquScan::Skipped) {
            failedLine = static_cast<int>(i) + 1;
        }
    }
    if (result.error.has_value() != (failedLine != 0) || result.failedLine != failedLine) std::abort();
    for (const std::string& name : result.names)
        if (name.size() > static_cast<std::size_t>(visor::EQU_EXTRACTED_LENGTH)) std::abort();
    if (!result.error && result.names != want) std::abort();
    return 0;
}
