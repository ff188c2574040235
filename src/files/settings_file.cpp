// visor.ini codec; the file itself is written by the platform's stored-file helper.
#include "files/settings_file.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/stored_files.h"

namespace visor {

namespace {

// Offsets of the record; the parity text shifts the three integers behind it.
constexpr std::size_t LAST_FILE_NAME_OFFSET = 36;
constexpr std::size_t LAST_DIRECTORY_OFFSET = LAST_FILE_NAME_OFFSET + SETTINGS_TEXT_LENGTH;
constexpr std::size_t COM_PORT_OFFSET = LAST_DIRECTORY_OFFSET + SETTINGS_TEXT_LENGTH;
constexpr std::size_t PARITY_TEXT_OFFSET = SETTINGS_PARITY_OFFSET + 2;
constexpr std::size_t TRAILING_INTEGERS_SIZE = 6;
static_assert(COM_PORT_OFFSET == 548, "visor.ini layout");

void PutInt16(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto raw = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(raw & 0xFF));
    out.push_back(static_cast<std::uint8_t>(raw >> 8));
}

std::int16_t GetInt16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    const auto raw = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return static_cast<std::int16_t>(raw);
}

void PutFixedText(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(SETTINGS_TEXT_LENGTH));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), SETTINGS_TEXT_LENGTH - kept, static_cast<std::uint8_t>(' '));
}

std::string GetFixedText(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + SETTINGS_TEXT_LENGTH));
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

}  // namespace

std::vector<std::uint8_t> EncodeSettings(const AppSettings& settings) {
    // A length prefix is a signed 16-bit integer; a longer parity text cannot be stored whole.
    const std::size_t parityLength =
        std::min(settings.parity.size(), static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()));

    std::vector<std::uint8_t> out;
    out.reserve(PARITY_TEXT_OFFSET + parityLength + TRAILING_INTEGERS_SIZE);
    for (const PanelArray* array : {&settings.panelEnabled, &settings.panelMode, &settings.panelStation,
                                    &settings.panelSpare, &settings.panelFrameKind, &settings.panelBase}) {
        for (std::int16_t value : *array) PutInt16(out, value);
    }
    PutFixedText(out, settings.lastFileName);
    PutFixedText(out, settings.lastDirectory);
    PutInt16(out, settings.comPort);
    PutInt16(out, settings.baudRate);
    PutInt16(out, settings.stopBits);
    PutInt16(out, settings.dataBits);
    PutInt16(out, static_cast<std::int16_t>(parityLength));
    out.insert(out.end(), settings.parity.begin(),
               settings.parity.begin() + static_cast<std::ptrdiff_t>(parityLength));
    PutInt16(out, settings.showCoordinates);
    PutInt16(out, settings.delayExtraMs);
    PutInt16(out, settings.timeoutExtraMs);
    return out;
}

std::optional<AppSettings> DecodeSettings(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < PARITY_TEXT_OFFSET) return std::nullopt;
    const int parityLength = GetInt16(bytes, SETTINGS_PARITY_OFFSET);
    if (parityLength < 0) return std::nullopt;
    const std::size_t tail = PARITY_TEXT_OFFSET + static_cast<std::size_t>(parityLength);
    if (bytes.size() < tail + TRAILING_INTEGERS_SIZE) return std::nullopt;

    AppSettings settings;
    std::size_t offset = 0;
    for (PanelArray* array : {&settings.panelEnabled, &settings.panelMode, &settings.panelStation,
                              &settings.panelSpare, &settings.panelFrameKind, &settings.panelBase}) {
        for (std::int16_t& value : *array) {
            value = GetInt16(bytes, offset);
            offset += 2;
        }
    }
    settings.lastFileName = GetFixedText(bytes, LAST_FILE_NAME_OFFSET);
    settings.lastDirectory = GetFixedText(bytes, LAST_DIRECTORY_OFFSET);
    settings.comPort = GetInt16(bytes, COM_PORT_OFFSET);
    settings.baudRate = GetInt16(bytes, COM_PORT_OFFSET + 2);
    settings.stopBits = GetInt16(bytes, COM_PORT_OFFSET + 4);
    settings.dataBits = GetInt16(bytes, COM_PORT_OFFSET + 6);
    settings.parity.assign(bytes.begin() + static_cast<std::ptrdiff_t>(PARITY_TEXT_OFFSET),
                           bytes.begin() + static_cast<std::ptrdiff_t>(tail));
    settings.showCoordinates = GetInt16(bytes, tail);
    settings.delayExtraMs = GetInt16(bytes, tail + 2);
    settings.timeoutExtraMs = GetInt16(bytes, tail + 4);
    return settings;
}

bool WriteRecordReplacing(const std::string& path, const std::vector<std::uint8_t>& record,
                          std::string& error) {
    return ReplaceFileContent(path, record, /*keepOldTail=*/true, error);
}

}  // namespace visor
