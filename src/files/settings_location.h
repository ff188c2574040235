// Where visor.ini lives. A program installed in a system folder (/usr and everything under it, /opt,
// /bin, /sbin) keeps its settings in the user's configuration folder, root included: such folders
// belong to the package manager, not to one user's settings. Anywhere else (the build tree, a copy
// in the user's own folder) the settings stay beside the executable, as they always have: a
// visor.ini there is read (and saved) first, and a writable program folder keeps its settings
// there; a folder that cannot be written sends them to the user's configuration folder.
#pragma once

#include <string>

namespace visor {

// True for a folder the system's packages own: /usr, /opt, /bin, /sbin and what lies under them.
bool IsSystemFolder(const std::string& directory);

// programDirectory: the executable's folder; userConfigDirectory: the user's configuration
// folder for the program ($XDG_CONFIG_HOME/visor, usually ~/.config/visor), empty when unknown.
std::string SettingsFilePath(const std::string& programDirectory, const std::string& userConfigDirectory);

}  // namespace visor
