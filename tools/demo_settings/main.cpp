// demo_settings PATH: writes a settings file for a first look at the program with the simulated
// controller. The values are those the program takes when it starts without a settings file,
// except that the three panels show blocks 0, 1 and 2, and the file makes the program open
// port 2 at start-up (it opens no port without one).
#include <cstdio>
#include <filesystem>
#include <string>

#include "files/settings_file.h"
#include "shared/app_settings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_settings PATH/visor.ini\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    std::error_code failure;
    const auto directory = std::filesystem::absolute(path, failure).parent_path();
    if (failure) {
        std::fprintf(stderr, "demo_settings: %s: %s\n", argv[1], failure.message().c_str());
        return 1;
    }

    visor::AppSettings settings = visor::DefaultSettings(directory.string());
    for (int i = 0; i < visor::PANEL_COUNT; ++i) settings.panelBase[i] = static_cast<std::int16_t>(16 * i);

    std::string error;
    if (!visor::WriteRecordReplacing(path.string(), visor::EncodeSettings(settings), error)) {
        std::fprintf(stderr, "demo_settings: cannot write %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
