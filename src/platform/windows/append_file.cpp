// Appending files on Windows: not built yet, so a recording there says at its start that it cannot
// open its file (the rest of the program does not depend on it).
#include "platform/append_file.h"

#include <cerrno>

namespace visor {

namespace {

class UnavailableAppendFiles : public AppendFiles {
public:
    std::unique_ptr<AppendFile> open(const std::string&, int& errorNumber) override {
        errorNumber = ENOSYS;
        return nullptr;
    }
    bool isFolder(const std::string&) override { return true; }
    bool canCreateIn(const std::string&) override { return true; }
    bool exists(const std::string&) override { return false; }
    std::string tail(const std::string&, std::size_t) override { return {}; }
};

}  // namespace

AppendFiles& SystemAppendFiles() {
    static UnavailableAppendFiles files;
    return files;
}

}  // namespace visor
