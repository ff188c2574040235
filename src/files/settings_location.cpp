#include "files/settings_location.h"

#include <filesystem>

#include "platform/stored_files.h"

namespace visor {

namespace {
constexpr const char* FILE_NAME = "visor.ini";
constexpr const char* SYSTEM_FOLDERS[] = {"/usr", "/opt", "/bin", "/sbin"};
}  // namespace

bool IsSystemFolder(const std::string& directory) {
    // "/usr//bin/", "/usr/lib/../bin" and "/usr/bin" alike: compared by names.
    std::string path = std::filesystem::path(directory).lexically_normal().generic_string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    for (const std::string folder : SYSTEM_FOLDERS)
        if (path == folder || path.rfind(folder + "/", 0) == 0) return true;
    return false;
}

std::string SettingsFilePath(const std::string& programDirectory, const std::string& userConfigDirectory) {
    const std::string besideProgram = programDirectory + "/" + FILE_NAME;
    const std::string inUserFolder = userConfigDirectory + "/" + FILE_NAME;
    if (userConfigDirectory.empty()) return besideProgram;
    if (IsSystemFolder(programDirectory)) return inUserFolder;
    if (PathExists(besideProgram) || DirectoryWritable(programDirectory)) return besideProgram;
    return inUserFolder;
}

}  // namespace visor
