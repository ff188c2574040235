// The lock files Qt's serial port makes for a device (UUCP style: LCK.. and the name below /dev
// with its slashes as underscores, in the first lock folder it can use; the owner's process id
// on the first line). A pseudo-terminal's number is reused as soon as it is freed, and a lock
// that a killed program left for an earlier terminal of that number names a process id that may
// have been given to another process since (the machine's ids wrap at 32768): the line of a test
// would look busy. The tests take a terminal only when no live process holds a lock on it, and
// remove the stale locks their own terminals leave.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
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

// The process id a lock file names, 0 when it names none that can be read.
inline pid_t SerialLockOwner(const std::string& lockFile) {
    std::ifstream in(lockFile);
    long pid = 0;
    return in >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// A lock on `device` that a live process holds (or one whose owner cannot be read).
inline bool SerialLockHeld(const std::string& device) {
    const std::string lock = SerialLockFile(device);
    if (lock.empty()) return false;
    const pid_t owner = SerialLockOwner(lock);
    return owner == 0 || ::kill(owner, 0) == 0 || errno == EPERM;
}

// Removes a lock on `device` whose owner has ended, as Qt would on the next opening.
inline void RemoveStaleSerialLock(const std::string& device) {
    const std::string lock = SerialLockFile(device);
    if (lock.empty()) return;
    const pid_t owner = SerialLockOwner(lock);
    if (owner != 0 && ::kill(owner, 0) != 0 && errno == ESRCH) ::unlink(lock.c_str());
}

}  // namespace visor::test
