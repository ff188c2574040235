// Any bytes as visor-record.ini: decoding never crashes, what it gives is within the ranges the
// recording runs with, and it encodes to a file that decodes to the same settings once the folder
// lost the line breaks the format cannot hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "record/record_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const visor::RecordSettings settings = visor::DecodeRecordSettings(text);
    if (settings.maxFileMegabytes < visor::RECORD_MIN_FILE_MB ||
        settings.maxFileMegabytes > visor::RECORD_MAX_FILE_MB)
        std::abort();
    const visor::RecordSettings once = visor::DecodeRecordSettings(visor::EncodeRecordSettings(settings));
    if (once.maxFileMegabytes != settings.maxFileMegabytes) std::abort();
    if (once.folder.find_first_of("\r\n") != std::string::npos) std::abort();
    if (visor::DecodeRecordSettings(visor::EncodeRecordSettings(once)) != once) std::abort();
    return 0;
}
