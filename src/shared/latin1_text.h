// Texts from the controller's world (program files, EQU files) are 8-bit Latin-1 and keep their
// bytes in the program's tables; the interface works in UTF-8. These convert at that border.
#pragma once

#include <string>

namespace visor {

std::string Latin1ToUtf8(const std::string& latin1);
// Characters outside Latin-1, and bytes that are not valid UTF-8, become "?".
std::string Utf8ToLatin1(const std::string& utf8);

}  // namespace visor
