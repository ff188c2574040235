#include "record/record_settings.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/stored_files.h"
#include "platform/system_text.h"

namespace visor {

namespace {

constexpr const char* KEY_FOLDER = "folder";
constexpr const char* KEY_MAX_FILE_MB = "max_file_mb";

bool ParseMegabytes(const std::string& text, int& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < RECORD_MIN_FILE_MB || parsed > RECORD_MAX_FILE_MB) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

std::string EncodeRecordSettings(const RecordSettings& s) {
    // A folder name cannot hold a line break that this format would lose.
    std::string folder = s.folder;
    for (char& c : folder)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string(KEY_FOLDER) + "=" + folder + "\r\n" + KEY_MAX_FILE_MB + "=" +
           std::to_string(s.maxFileMegabytes) + "\r\n";
}

RecordSettings DecodeRecordSettings(const std::string& text) {
    RecordSettings s;
    // A byte-order mark that an editor put in front.
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == KEY_FOLDER) s.folder = value;
        if (key == KEY_MAX_FILE_MB) ParseMegabytes(value, s.maxFileMegabytes);
    }
    return s;
}

bool LoadRecordSettings(const std::string& path, RecordSettings& settings, std::string& error) {
    if (!PathExists(path)) {
        settings = {};
        return true;
    }
    const StoredFileRead read = ReadRegularFile(path, RECORD_SETTINGS_LARGEST_FILE);
    if (!read.ok) {
        error = read.errorNumber == EFBIG
                    ? path + ": el archivo es demasiado grande (más de " +
                          std::to_string(RECORD_SETTINGS_LARGEST_FILE / 1024) +
                          " KB); no es un archivo de la grabación"
                    : "no se puede leer " + path + ": " + SystemErrorText(read.errorNumber);
        return false;
    }
    settings = DecodeRecordSettings(std::string(read.bytes.begin(), read.bytes.end()));
    return true;
}

}  // namespace visor
