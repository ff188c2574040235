#include "files/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace visor {

namespace {
constexpr const char* FILE_NAME = "visor.ini";

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}
}  // namespace

std::string SettingsFilePath(const std::string& programDirectory, const std::string& userConfigDirectory) {
    const std::string besideProgram = programDirectory + "/" + FILE_NAME;
    if (Exists(besideProgram) || userConfigDirectory.empty()) return besideProgram;
    if (::access(programDirectory.c_str(), W_OK | X_OK) == 0) return besideProgram;
    return userConfigDirectory + "/" + FILE_NAME;
}

bool MakeDirectories(const std::string& directory) {
    if (directory.empty()) return false;
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const auto slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) return false;
    return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace visor
