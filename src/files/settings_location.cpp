#include "files/settings_location.h"

#include <filesystem>

#include "platform/stored_files.h"

namespace visor {

namespace {
constexpr const char* FILE_NAME = "visor.ini";
constexpr const char* SYSTEM_FOLDERS[] = {"/usr", "/opt", "/bin", "/sbin"};

std::string ChosenPath(const std::string& programDirectory, const std::string& besideProgram,
                       const std::string& inUserFolder, bool installed) {
    if (inUserFolder.empty()) return besideProgram;
    if (installed) return FileWritable(besideProgram) ? besideProgram : inUserFolder;
    if (PathExists(besideProgram) || DirectoryWritable(programDirectory)) return besideProgram;
    return inUserFolder;
}
}  // namespace

bool IsSystemFolder(const std::string& directory) {
    // "/usr//bin/", "/usr/lib/../bin" and "/usr/bin" alike: compared by names.
    std::string path = std::filesystem::path(directory).lexically_normal().generic_string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    for (const std::string folder : SYSTEM_FOLDERS)
        if (path == folder || path.rfind(folder + "/", 0) == 0) return true;
    return false;
}

SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userConfigDirectory) {
    return LocateSettingsFile(programDirectory, userConfigDirectory, IsSystemFolder(programDirectory));
}

SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userConfigDirectory, bool installed) {
    const std::string besideProgram = programDirectory + "/" + FILE_NAME;
    const std::string inUserFolder = userConfigDirectory.empty() ? "" : userConfigDirectory + "/" + FILE_NAME;
    SettingsLocation location;
    location.path = ChosenPath(programDirectory, besideProgram, inUserFolder, installed);
    const std::string& other = location.path == besideProgram ? inUserFolder : besideProgram;
    if (!other.empty() && FileExists(other) && FileExists(location.path)) location.passedBy = other;
    return location;
}

std::string SettingsLocationNotice(const SettingsLocation& location) {
    if (location.passedBy.empty()) return "";
    return "se usa la configuración " + location.path + " (la de " + location.passedBy + " no se lee)";
}

}  // namespace visor
