// Linked into every test program: before main, the program's home and the folders Qt and the
// libraries keep their files in (configuration, caches, data) become a folder in the build tree.
// The Windows build has only the unit tests of the core, which keep nothing in the home.
#ifndef _WIN32
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

[[maybe_unused]] const bool privateHome = [] {
    const std::string home = VISOR_TEST_HOME;
    ::mkdir(home.c_str(), 0755);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    return true;
}();

}  // namespace
#endif
