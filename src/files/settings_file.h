// visor.ini: the AppSettings record in binary, 16-bit little-endian integers, the two texts as
// 256 space-filled characters, the parity length-prefixed. 565 bytes with a one-letter parity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/app_settings.h"

namespace visor {

constexpr int SETTINGS_TEXT_LENGTH = 256;
constexpr int SETTINGS_PARITY_OFFSET = 556;

std::vector<std::uint8_t> EncodeSettings(const AppSettings& settings);
// Nothing for a record that is shorter than its layout or holds an impossible parity length.
// The two texts come back without their trailing spaces.
std::optional<AppSettings> DecodeSettings(const std::vector<std::uint8_t>& bytes);

// Writes `record` over the start of the file at `path`, keeping any bytes the old file had behind
// it, by ReplaceFileContent (platform/stored_files.h): through a symbolic link, by a temporary file
// renamed over the old one or else in place, never into a read-only file or one that is not a
// regular file. On failure returns false and describes the cause in `error`.
bool WriteRecordReplacing(const std::string& path, const std::vector<std::uint8_t>& record,
                          std::string& error);

}  // namespace visor
