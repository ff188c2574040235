// A fresh, empty directory of the test's own in the system's temporary folder (/tmp, or %TEMP% on
// Windows), named with "/" so that paths built on it read alike on every system; and a path as
// the program takes it, for the tests' own reading and writing of its files.
#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace visor::test {

// Empty when none could be made.
inline std::string MakeTempDirectory(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return "";
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / (prefix + std::to_string(random() % 1000000000ULL));
        if (fs::create_directory(candidate, error)) return candidate.generic_string();
    }
    return "";
}

// The program takes a name as UTF-8 and, on Windows, one that is not UTF-8 in the system's code
// page (platform/stored_files.h); std::ofstream of a narrow name would always take the code page.
inline std::filesystem::path NativePath(const std::string& name) {
#if defined(_WIN32)
    try {
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    } catch (const std::exception&) {
        return std::filesystem::path(name);
    }
#else
    return std::filesystem::path(name);
#endif
}

}  // namespace visor::test
