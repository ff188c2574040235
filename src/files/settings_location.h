// Where visor.ini lives. A program installed in a system folder (/usr and everything under it, /opt,
// /bin, /sbin) keeps its settings in the user's configuration folder, root included: such folders
// belong to the package manager, not to one user's settings; only a visor.ini that stands beside
// such a program and that this user can write is used there (a portable copy, put there on
// purpose). Anywhere else (the build tree, a copy in the user's own folder) the settings stay
// beside the executable, as they always have: a visor.ini there is read (and saved) first, and a
// writable program folder keeps its settings there; a folder that cannot be written sends them to
// the user's configuration folder.
#pragma once

#include <string>

namespace visor {

// True for a folder the system's packages own: /usr, /opt, /bin, /sbin and what lies under them.
bool IsSystemFolder(const std::string& directory);

struct SettingsLocation {
    std::string path;      // the visor.ini used
    std::string passedBy;  // the other visor.ini, when one exists too; empty otherwise
};

// programDirectory: the executable's folder; userConfigDirectory: the user's configuration
// folder for the program ($XDG_CONFIG_HOME/visor, usually ~/.config/visor), empty when unknown.
SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userConfigDirectory);
// The same with the answer of IsSystemFolder given.
SettingsLocation LocateSettingsFile(const std::string& programDirectory,
                                    const std::string& userConfigDirectory, bool installed);
inline std::string SettingsFilePath(const std::string& programDirectory,
                                    const std::string& userConfigDirectory) {
    return LocateSettingsFile(programDirectory, userConfigDirectory).path;
}
// The line the program says at start when both files exist, so the operator knows which one his
// changes go to; empty when only one (or none) exists.
std::string SettingsLocationNotice(const SettingsLocation& location);

}  // namespace visor
