// What the POSIX and Windows sides of the stored files share: the wording of their failures, so
// that an operator reads the same message on either system, and the content a replacement that
// keeps the old tail writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_text.h"

namespace visor {

// "no se puede escribir PATH: Permiso denegado".
inline std::string Described(const std::string& what, const std::string& path, int errorNumber) {
    return what + " " + path + ": " + SystemErrorText(errorNumber);
}

inline std::string NotRegular(const std::string& path) { return path + " no es un archivo común"; }

// `content` followed by the bytes the old file had beyond its length.
inline std::vector<std::uint8_t> WithOldTail(const std::vector<std::uint8_t>& content,
                                             const std::vector<std::uint8_t>& old) {
    if (old.size() <= content.size()) return content;
    std::vector<std::uint8_t> full = old;
    std::copy(content.begin(), content.end(), full.begin());
    return full;
}

}  // namespace visor
