#include "files/file_names.h"

#include <algorithm>

namespace visor {

std::string FileNameOnly(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string NameUpToDot(const std::string& name) {
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot + 1);
}

std::string TrimTrailingSpaces(const std::string& text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string DialogDirectory(const std::string& lastDirectory) {
    std::string directory = TrimTrailingSpaces(lastDirectory);
    if (directory.find('/') == std::string::npos) std::replace(directory.begin(), directory.end(), '\\', '/');
    return directory;
}

}  // namespace visor
