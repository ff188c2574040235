#include "files/settings_location.h"

#include "platform/stored_files.h"

namespace visor {

namespace {
constexpr const char* FILE_NAME = "visor.ini";
}  // namespace

std::string SettingsFilePath(const std::string& programDirectory, const std::string& userConfigDirectory) {
    const std::string besideProgram = programDirectory + "/" + FILE_NAME;
    if (PathExists(besideProgram) || userConfigDirectory.empty()) return besideProgram;
    if (DirectoryWritable(programDirectory)) return besideProgram;
    return userConfigDirectory + "/" + FILE_NAME;
}

}  // namespace visor
