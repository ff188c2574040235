// On Windows the toolkit's own error is all there is to say about a COM port that would not open:
// the system keeps no lock files and no device groups, and has no pseudo-terminals.
#include "platform/serial_diagnosis.h"

namespace visor {

bool IsPseudoTerminal(const std::string&) { return false; }

std::string DeviceItself(const std::string& device) { return device; }

std::string OpenFailureAdvice(const std::string&) { return ""; }

}  // namespace visor
