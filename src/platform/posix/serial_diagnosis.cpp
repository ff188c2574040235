// The Linux answers about a serial device that would not open: it does not exist; the user may not
// read and write it, and the group that owns it is the one to join; or a lock file in /var/lock or
// /run/lock names the living program that holds it. A pseudo-terminal is known by its path under
// /dev/pts or by the major number of its device, whatever name a link gives it.
#include "platform/serial_diagnosis.h"

#if defined(__linux__)
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#endif

namespace visor {

#if defined(__linux__)
namespace {

// The program named in a lock file of the device, as "name (proceso N)", if one holds it.
std::string LockHolder(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char& c : name)
        if (c == '/') c = '_';
    for (const char* folder : {"/var/lock", "/run/lock"}) {
        std::ifstream lock(std::string(folder) + "/LCK.." + name);
        long pid = 0;
        if (!(lock >> pid) || pid <= 0) continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string program;
        if (!std::getline(comm, program)) continue;  // a lock of a process that is gone
        return program + " (proceso " + std::to_string(pid) + ")";
    }
    return "";
}

}  // namespace
#endif

bool IsPseudoTerminal(const std::string& device) {
#if defined(__linux__)
    char resolved[PATH_MAX];
    if (::realpath(device.c_str(), resolved)) {
        const std::string path(resolved);
        if (path.rfind("/dev/pts/", 0) == 0 || path == "/dev/ptmx") return true;
        struct stat info {};
        // Unix 98 pty slaves have majors 136..143, whatever name a link gives them.
        if (::stat(resolved, &info) == 0 && S_ISCHR(info.st_mode)) {
            const unsigned major = ::major(info.st_rdev);
            return major >= 136 && major <= 143;
        }
    }
#else
    (void)device;
#endif
    return false;
}

std::string DeviceItself(const std::string& device) {
#if defined(__linux__)
    char resolved[PATH_MAX];
    if (::realpath(device.c_str(), resolved)) return resolved;
#endif
    return device;
}

std::string OpenFailureAdvice(const std::string& device) {
#if defined(__linux__)
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0)
        return errno == ENOENT ? "No existe el dispositivo " + device + "." : "";
    if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        const struct group* owner = ::getgrgid(info.st_gid);
        if (!owner) return "Sin permiso para usar " + device + ".";
        const std::string group = owner->gr_name;
        return "Sin permiso para usar " + device + ": el usuario no está en el grupo \"" + group +
               "\", dueño del dispositivo (sudo adduser $USER " + group + ", y volver a entrar).";
    }
    const std::string holder = LockHolder(device);
    if (!holder.empty()) return "El dispositivo " + device + " está en uso por " + holder + ".";
#else
    (void)device;
#endif
    return "";
}

}  // namespace visor
