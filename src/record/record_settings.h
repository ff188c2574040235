// The recording's own settings, kept in a small text file of their own beside visor.ini (never in
// it): one "key=value" a line, CR LF, UTF-8. Unknown keys and bad values are passed over, so a
// hand-edited or newer file still loads what it can.
#pragma once

#include <cstdint>
#include <string>

namespace visor {

constexpr const char* RECORD_SETTINGS_FILE_NAME = "visor-record.ini";
constexpr int RECORD_MIN_FILE_MB = 1;
constexpr int RECORD_MAX_FILE_MB = 4096;

struct RecordSettings {
    std::string folder;          // where the files go; empty until chosen
    int maxFileMegabytes = 100;  // a file that passes this size is followed by a new one
    bool operator==(const RecordSettings&) const = default;
};

// The file the window writes is under 1 KB; a larger one is no settings file and is not read.
constexpr std::uint64_t RECORD_SETTINGS_LARGEST_FILE = 256 * 1024;

std::string EncodeRecordSettings(const RecordSettings& settings);
RecordSettings DecodeRecordSettings(const std::string& text);
// Reads the file at `path`; a missing file gives the defaults. False, with the cause in Spanish
// in `error` and `settings` left as they were, when it cannot be read or is too large to be one.
bool LoadRecordSettings(const std::string& path, RecordSettings& settings, std::string& error);

}  // namespace visor
