// Visor's entry: the program with windows is loaded from its module (ui/windowed_main.h) and run.
// The executable links no display library.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "ui/windowed_main.h"

#if defined(VISOR_WINDOWED_BUILT_IN)
extern "C" int visor_windowed_main(int argc, char** argv);
#else
#include <dlfcn.h>
#endif

namespace {

bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == wanted) return true;
    return false;
}

// The module is found by the executable's library path: beside the executable in the build tree,
// in the package's own library folder once installed.
int RunWindowed(int argc, char** argv) {
#if defined(VISOR_WINDOWED_BUILT_IN)
    return visor_windowed_main(argc, argv);
#else
    void* module = ::dlopen(visor::WINDOWED_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<visor::WindowedMain>(::dlsym(module, visor::WINDOWED_MAIN_SYMBOL))
               : nullptr;
    if (!entry) {
        std::fprintf(stderr, "visor: no se pueden cargar las ventanas: %s\n", ::dlerror());
        return 1;
    }
    return entry(argc, argv);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Help needs no display: answered before the toolkit starts.
    if (HasArgument(argc, argv, "--help") || HasArgument(argc, argv, "-h")) {
        std::fputs(visor::COMMAND_LINE_HELP, stdout);
        return 0;
    }
    return RunWindowed(argc, argv);
}
