#include "history/recording_series.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace visor {

namespace {

constexpr std::string_view PREFIX = "visor-";
constexpr std::string_view EXTENSION = ".csv";
constexpr std::string_view PANEL = "-panel";

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> RecordingSeries(const std::string& name) {
    // "visor-" DAY "-" TIME, then the series, then "_N" for a taken name, then ".csv".
    const std::string_view n = name;
    constexpr std::size_t TIME_END = 6 + 8 + 1 + 6;
    if (n.size() <= TIME_END + EXTENSION.size() || n.substr(0, PREFIX.size()) != PREFIX ||
        !AllDigits(n.substr(6, 8)) || n[14] != '-' || !AllDigits(n.substr(15, 6)) ||
        n.substr(n.size() - EXTENSION.size()) != EXTENSION)
        return std::nullopt;
    std::string_view series = n.substr(TIME_END, n.size() - TIME_END - EXTENSION.size());
    const std::size_t underscore = series.rfind('_');
    if (underscore != std::string_view::npos && AllDigits(series.substr(underscore + 1)))
        series = series.substr(0, underscore);
    // It ends with the panel: "-panel1".
    const std::size_t panel = series.rfind(PANEL);
    if (panel == std::string_view::npos || !AllDigits(series.substr(panel + PANEL.size())))
        return std::nullopt;
    return std::string(series);
}

std::vector<std::string> LaterFilesOfSeries(const std::string& folder, const std::string& series,
                                            const std::string& after) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        std::string name = it->path().filename().string();
        if (name > after && RecordingSeries(name) == series) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace visor
