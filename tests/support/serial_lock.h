// The lock files Qt's serial port makes for a device (UUCP style: LCK.. and the name below /dev
// with its slashes as underscores, in the first lock folder it can use). A pseudo-terminal's
// number is reused as soon as it is freed, and a lock another program left for an earlier
// terminal of that number would make the line of a test look busy: the tests take a terminal
// only when no lock names it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <string>

namespace visor::test {

// The path of a lock file for `device`, empty when there is none.
inline std::string SerialLockFile(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* directory : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                                  "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const std::string path = std::string(directory) + "/LCK.." + name;
        if (::access(path.c_str(), F_OK) == 0) return path;
    }
    return "";
}

inline bool SerialLockExists(const std::string& device) { return !SerialLockFile(device).empty(); }

}  // namespace visor::test
