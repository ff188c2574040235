// Where visor.ini lives. Beside the executable, as it always has: a visor.ini there is read (and
// saved) first, and a writable program folder keeps its settings there. An installed program's
// folder (/usr/bin) cannot be written: its settings go to the user's configuration folder.
#pragma once

#include <string>

namespace visor {

// programDirectory: the executable's folder; userConfigDirectory: the user's configuration
// folder for the program ($XDG_CONFIG_HOME/visor, usually ~/.config/visor), empty when unknown.
std::string SettingsFilePath(const std::string& programDirectory, const std::string& userConfigDirectory);

}  // namespace visor
