// What the system itself can tell about a serial device, beyond the toolkit's own error: whether
// it is a pseudo-terminal, and why it could not be opened in words the user can act on. One
// implementation per system: platform/posix (the Linux answers) and platform/windows.
#pragma once

#include <string>

namespace visor {

// True when `device` (or the file a link of that name leads to) is a pseudo-terminal, which
// carries neither parity nor modem lines.
bool IsPseudoTerminal(const std::string& device);

// The device itself that `device` names: the file at the end of its symbolic links (such as the
// /dev/ttyUSB0 of a /dev/serial/by-id/... name), so that it is opened and locked under one name
// however it is reached; `device` as it is when it cannot be resolved or links mean nothing.
std::string DeviceItself(const std::string& device);

// Why `device` could not be opened, when the system tells: it does not exist, the user is not in
// the group that owns it, or another program holds its lock file. "" when it cannot tell.
std::string OpenFailureAdvice(const std::string& device);

}  // namespace visor
