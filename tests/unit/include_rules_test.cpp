// The ties between the program's folders, read from the sources' #include lines: the base folders
// depend on nothing else, the link reaches no panel and no window but three named records of
// other subsystems, the core no toolkit, only the platform folders the system's own headers, and
// no files include each other in a ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace visor::test {
namespace {

namespace fs = std::filesystem;

struct Include {
    std::string target;  // as written: "link/frame_link.h" or <QWidget>
    bool quoted;
    int line;
};

// Every source file under src/, by its path relative to src/, with its includes.
std::map<std::string, std::vector<Include>> ReadSources() {
    const fs::path root = fs::path(VISOR_SOURCE_DIR) / "src";
    const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, std::vector<Include>> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        auto& includes = sources[fs::relative(entry.path(), root).generic_string()];
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch m;
            if (std::regex_search(text, m, includeLine)) includes.push_back({m[2], m[1] == "\"", line});
        }
    }
    return sources;
}

// "link/acquisition.h" -> "link"; "platform/qt/qt_desktop.h" -> "platform/qt"; "main.cpp" -> "".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class IncludeRules : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "reads the source tree, which stays on the machine that cross-builds";
#endif
        sources = ReadSources();
        ASSERT_GT(sources.size(), 20u) << "sources not found under " << VISOR_SOURCE_DIR;
    }

    // Each quoted include of a file in `folder` whose folder is not in `allowed`, nor the file
    // itself in `allowedFiles`.
    std::vector<std::string> ForeignIncludes(const std::string& folder, const std::set<std::string>& allowed,
                                             const std::set<std::string>& allowedFiles = {}) const {
        std::vector<std::string> found;
        for (const auto& [file, includes] : sources) {
            if (FolderOf(file) != folder) continue;
            for (const Include& inc : includes)
                if (inc.quoted && !allowed.count(FolderOf(inc.target)) && !allowedFiles.count(inc.target))
                    found.push_back(file + ":" + std::to_string(inc.line) + " includes " + inc.target);
        }
        return found;
    }

    std::map<std::string, std::vector<Include>> sources;
};

// forms/ and platform/ include no subsystem; the Qt platform pieces may use the basics of the
// control records (the desktop measures the screen in twips).
TEST_F(IncludeRules, FormsAndThePlatformIncludeNoSubsystem) {
    EXPECT_EQ(ForeignIncludes("forms", {"forms"}), std::vector<std::string>{});
    EXPECT_EQ(ForeignIncludes("platform", {"platform"}), std::vector<std::string>{});
    EXPECT_EQ(ForeignIncludes("platform/qt", {"platform", "platform/qt", "forms"}),
              std::vector<std::string>{});
    EXPECT_EQ(ForeignIncludes("platform/posix", {"platform", "platform/posix"}), std::vector<std::string>{});
    EXPECT_EQ(ForeignIncludes("platform/windows", {"platform", "platform/windows"}),
              std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyThePlatformUsesTheSystemsHeaders) {
    // POSIX and Windows headers; <sys/...> covers stat, types, wait and the rest.
    const std::set<std::string> system = {"unistd.h", "fcntl.h",  "windows.h", "io.h",
                                          "direct.h", "dirent.h", "termios.h", "pwd.h",
                                          "grp.h",    "poll.h",   "winbase.h", "fileapi.h"};
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        if (StartsWith(file, "platform/")) continue;
        for (const Include& inc : includes) {
            std::string name = inc.target;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (!inc.quoted && (system.count(name) || StartsWith(name, "sys/")))
                found.push_back(file + ":" + std::to_string(inc.line) + " includes <" + inc.target + ">");
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

// The link announces what it received and serves the others' work through slot tasks, so it
// includes no panel (monitor/), no trend graph and no window of theirs. Of other subsystems it
// takes three things only: the settings record that visor.ini holds, the message window a failed
// write shows, and the centring of its dialogs.
TEST_F(IncludeRules, TheLinkIncludesOnlyTheSettingsTheMessageWindowAndTheCentringOfOthers) {
    EXPECT_EQ(ForeignIncludes("link", {"link", "forms", "platform"},
                              {"shared/app_settings.h", "shared/message_form.h", "shared/center_form.h"}),
              std::vector<std::string>{});
}

TEST_F(IncludeRules, ThePublishingStandsBesideTheProgram) {
    // It listens to what the program announces; the program's own folders never reach for it,
    // only the windows and the program's entry that build it.
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const std::string folder = FolderOf(file);
        if (folder.empty() || folder == "ui" || folder == "publish" || folder == "platform/mqtt") continue;
        for (const Include& inc : includes)
            if (inc.quoted &&
                (StartsWith(inc.target, "publish/") || StartsWith(inc.target, "platform/mqtt/")))
                found.push_back(file + ":" + std::to_string(inc.line) + " includes " + inc.target);
    }
    EXPECT_EQ(found, std::vector<std::string>{});
    EXPECT_EQ(ForeignIncludes("publish", {"publish", "platform", "forms", "shared", "link", "files",
                                          "monitor", "graphs", "app"}),
              std::vector<std::string>{});
    // The broker client knows only the interface it implements.
    EXPECT_EQ(ForeignIncludes("platform/mqtt", {"platform", "platform/mqtt"}), std::vector<std::string>{});
}

// The recording stands beside the program: it reads what the core announces, and only the
// application object that wires the subsystems, the windows and main.cpp know of it.
TEST_F(IncludeRules, TheRecordingStandsBesideTheRest) {
    EXPECT_EQ(
        ForeignIncludes("record", {"record", "forms", "platform", "shared", "files", "link", "monitor"}),
        std::vector<std::string>{});
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const std::string folder = FolderOf(file);
        if (folder == "record" || folder == "app" || folder == "ui" || file == "main.cpp") continue;
        for (const Include& inc : includes)
            if (inc.quoted && StartsWith(inc.target, "record/"))
                found.push_back(file + ":" + std::to_string(inc.line) + " includes " + inc.target);
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyTheBindingUsesTheToolkitOrTheWidgets) {
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const std::string folder = FolderOf(file);
        const bool binding = folder == "ui" || folder == "platform/qt" || file == "main.cpp";
        if (binding) continue;
        for (const Include& inc : includes) {
            const bool toolkit = !inc.quoted && !inc.target.empty() && inc.target[0] == 'Q';
            const bool widgets =
                inc.quoted && (StartsWith(inc.target, "ui/") || StartsWith(inc.target, "platform/qt/"));
            if (toolkit || widgets)
                found.push_back(file + ":" + std::to_string(inc.line) + " includes " + inc.target);
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, NoFilesIncludeEachOtherInARing) {
    // Depth-first search over the quoted includes that name files of the tree.
    std::map<std::string, int> state;  // 0 unseen, 1 on the current path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> rings;
    std::function<void(const std::string&)> visit = [&](const std::string& file) {
        state[file] = 1;
        path.push_back(file);
        for (const Include& inc : sources.at(file)) {
            if (!inc.quoted || !sources.count(inc.target)) continue;
            if (state[inc.target] == 1) {
                std::string ring;
                for (auto it = std::find(path.begin(), path.end(), inc.target); it != path.end(); ++it)
                    ring += *it + " -> ";
                rings.push_back(ring + inc.target);
            } else if (state[inc.target] == 0) {
                visit(inc.target);
            }
        }
        path.pop_back();
        state[file] = 2;
    };
    for (const auto& entry : sources)
        if (state[entry.first] == 0) visit(entry.first);
    EXPECT_EQ(rings, std::vector<std::string>{});
}

TEST_F(IncludeRules, EveryQuotedIncludeNamesAFileOfTheTree) {
    std::vector<std::string> unknown;
    for (const auto& [file, includes] : sources)
        for (const Include& inc : includes)
            if (inc.quoted && !sources.count(inc.target)) unknown.push_back(file + " includes " + inc.target);
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

}  // namespace
}  // namespace visor::test
