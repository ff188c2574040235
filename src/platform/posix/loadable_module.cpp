// The module is looked for in the executable's own search path, read from the dynamic loader:
// a bare name given to dlopen would be searched in the library path of the object that calls
// dlopen, which a sanitizer's interceptor of dlopen is, not the program.
#include "platform/loadable_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace visor {
namespace {

void* OpenModule(const char* file) {
    void* program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    std::error_code missing;
    if (program && ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<char> buffer(size.dls_size);
        auto* paths = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *paths = size;
        if (::dlinfo(program, RTLD_DI_SERINFOSIZE, paths) == 0 &&
            ::dlinfo(program, RTLD_DI_SERINFO, paths) == 0)
            for (unsigned i = 0; i < paths->dls_cnt; ++i) {
                const std::string path = std::string(paths->dls_serpath[i].dls_name) + "/" + file;
                if (std::filesystem::exists(path, missing))
                    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            }
    }
    return ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* FindModuleFunction(const char* file, const char* symbol, std::string& error) {
    void* module = OpenModule(file);
    void* function = module ? ::dlsym(module, symbol) : nullptr;
    if (!function) {
        const char* reason = ::dlerror();
        error = reason ? reason : "";
    }
    return function;
}

}  // namespace visor
