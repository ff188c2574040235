// The rules of docs/architecture.md's "The layers and their ties", read from the sources'
// #include lines: every folder on its layer, including only the folders below it; the toolkit and
// the system's headers each in their own few folders; the application object and the sinks
// included only where the program is put together; no ring of files. Each test is one rule of the
// map; a rule the map states is here, and none that it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
// Not called in the Windows build, which skips the tests that read the tree.
[[maybe_unused]] std::map<std::string, std::vector<Include>> ReadSources() {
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

std::string Where(const std::string& file, const Include& inc) {
    return file + ":" + std::to_string(inc.line) + " includes " +
           (inc.quoted ? inc.target : "<" + inc.target + ">");
}

// The layers, from the bottom: each folder and the folders below it that it may include (its own
// always). `main.cpp` is the folder "".
const std::map<std::string, std::set<std::string>>& Layers() {
    static const std::set<std::string> bricks = {"forms", "platform"};
    static const std::set<std::string> subsystemsBelowMonitor = {"forms", "platform", "shared", "reading",
                                                                 "link"};
    static const std::set<std::string> belowSinks = {"forms",   "platform", "shared",
                                                     "reading", "link",     "monitor"};
    static const std::map<std::string, std::set<std::string>> layers = {
        // 0. The bricks, and the platform's implementations on its interfaces.
        {"forms", {}},
        {"platform", {}},
        {"platform/posix", {"platform"}},
        {"platform/windows", {"platform"}},
        {"platform/mqtt", {"platform"}},
        {"platform/qt", bricks},
        // 1. What every subsystem shares.
        {"shared", bricks},
        // The reading, the one value every sink takes of a read.
        {"reading", {"forms", "platform", "shared"}},
        // 2. The line.
        {"link", {"forms", "platform", "shared"}},
        // 3. The panels.
        {"monitor", subsystemsBelowMonitor},
        // 4. The subsystems on the panels.
        {"files", belowSinks},
        {"graphs", belowSinks},
        // 5. The sinks beside the program.
        {"record", belowSinks},
        {"publish", belowSinks},
        // The recordings opened again: their format, the panels' addresses, the graph's scales.
        {"history", {"forms", "platform", "shared", "reading", "monitor", "graphs", "record"}},
        // 6. The application object, over every subsystem.
        {"app", {"forms", "platform", "shared", "reading", "link", "monitor", "files", "graphs"}},
        // 7. The program put together: the sinks assembled over the application, the run without
        // windows.
        {"program",
         {"forms", "platform", "shared", "reading", "link", "monitor", "files", "graphs", "record", "publish",
          "history", "app"}},
        // 8. The windows and the program's entry, over everything.
        {"ui",
         {"forms", "platform", "platform/qt", "platform/mqtt", "shared", "reading", "link", "monitor",
          "files", "graphs", "record", "publish", "history", "app", "program"}},
        {"", {"platform", "platform/qt", "platform/mqtt", "files", "app", "program", "ui"}},
    };
    return layers;
}

// Who may include the application object (app/visor_app.h): the files that put the program
// together, and nothing of a subsystem.
const std::set<std::string>& ApplicationObjectIncluders() {
    static const std::set<std::string> files = {"app/visor_app.cpp",    "program/program_sinks.h",
                                                "program/headless.h",   "main.cpp",
                                                "ui/program_windows.h", "ui/windowed_main.cpp"};
    return files;
}

// The sinks beside the program and who may include them: the assembly (program/program_sinks.*)
// and the run without windows on it, each sink's own window in ui/, and the history view, which
// reads the recording's files back.
const std::map<std::string, std::set<std::string>>& SinkIncluders() {
    static const std::map<std::string, std::set<std::string>> sinks = {
        {"record",
         {"program/program_sinks.h", "program/program_sinks.cpp", "program/headless.h",
          "program/headless.cpp", "ui/record_window.h", "history/recording_reader.cpp",
          "history/history_form.cpp"}},
        {"history", {"program/program_sinks.h", "ui/history_window.h"}},
        {"publish", {"program/program_sinks.h", "program/program_sinks.cpp", "ui/publish_window.h"}},
    };
    return sinks;
}

class IncludeRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if !defined(_WIN32)
        sources = ReadSources();
#endif
    }
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "reads the source tree, which stays on the machine that cross-builds";
#endif
        ASSERT_GT(sources.size(), 20u) << "sources not found under " << VISOR_SOURCE_DIR;
    }

    static inline std::map<std::string, std::vector<Include>> sources;
};

// Every folder has its place in the picture, and each include points to its own folder or to one
// of the folders the picture puts below it.
TEST_F(IncludeRules, EveryFolderIncludesOnlyTheLayersBelowIt) {
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const auto layer = Layers().find(FolderOf(file));
        if (layer == Layers().end()) {
            found.push_back(file + " is in a folder the map does not place");
            continue;
        }
        for (const Include& inc : includes) {
            if (!inc.quoted) continue;
            const std::string target = FolderOf(inc.target);
            if (target != layer->first && !layer->second.count(target)) found.push_back(Where(file, inc));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

// The map draws every folder of the table in its picture of the layers, the first drawing of
// docs/architecture.md, and no folder the table does not have.
TEST_F(IncludeRules, TheMapsPictureDrawsEveryFolder) {
    std::ifstream map(fs::path(VISOR_SOURCE_DIR) / "docs" / "architecture.md");
    ASSERT_TRUE(map) << "docs/architecture.md not found";
    std::string picture, line;
    bool inside = false;
    while (std::getline(map, line)) {
        if (StartsWith(line, "```")) {
            if (inside) break;
            inside = true;
        } else if (inside) {
            picture += line + "\n";
        }
    }
    std::vector<std::string> missing;
    for (const auto& [folder, below] : Layers()) {
        const std::string drawn = folder.empty() ? "main.cpp" : folder + "/";
        const bool implementation = StartsWith(folder, "platform/");  // drawn as platform/{...}/
        if (picture.find(drawn) == std::string::npos &&
            !(implementation && picture.find(folder.substr(9)) != std::string::npos))
            missing.push_back(drawn);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    std::vector<std::string> unknown;
    const std::regex drawnFolder(R"((?:^|[^/a-z])([a-z]+)/)");  // a top folder: platform/qt/ is platform
    for (auto it = std::sregex_iterator(picture.begin(), picture.end(), drawnFolder);
         it != std::sregex_iterator(); ++it)
        if (!Layers().count((*it)[1])) unknown.push_back((*it)[1].str() + "/");
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

// The picture itself has no ring: no folder may include a folder that may include it.
TEST_F(IncludeRules, TheLayersPointDown) {
    std::vector<std::string> rings;
    for (const auto& [folder, below] : Layers())
        for (const std::string& other : below)
            if (Layers().count(other) && Layers().at(other).count(folder))
                rings.push_back((folder.empty() ? "main.cpp" : folder) + " <-> " + other);
    EXPECT_EQ(rings, std::vector<std::string>{});
}

// The toolkit is seen by the binding alone (ui/, platform/qt/, main.cpp), so the core builds and
// is tested without it. Of the binding, main.cpp and platform/qt/ but the desktop's dialogs
// (qt_desktop.*) use only QtCore and Qt Serial Port: the executable links no display library.
TEST_F(IncludeRules, OnlyTheBindingUsesTheToolkit) {
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const std::string folder = FolderOf(file);
        if (folder == "ui" || folder == "platform/qt" || file == "main.cpp") continue;
        for (const Include& inc : includes) {
            const bool toolkit = !inc.quoted && !inc.target.empty() && inc.target[0] == 'Q';
            const bool binding =
                inc.quoted && (StartsWith(inc.target, "ui/") || StartsWith(inc.target, "platform/qt/"));
            if (toolkit || binding) found.push_back(Where(file, inc));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

#if defined(VISOR_QT_NO_DISPLAY_INCLUDES)
TEST_F(IncludeRules, TheExecutablesOwnPartsNeedNoDisplayLibrary) {
    std::vector<fs::path> folders;  // QtCore's and Qt Serial Port's include folders
    std::stringstream list(VISOR_QT_NO_DISPLAY_INCLUDES);
    for (std::string folder; std::getline(list, folder, '|');)
        if (!folder.empty()) folders.emplace_back(folder);
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        const bool ownPart = file == "main.cpp" || (FolderOf(file) == "platform/qt" &&
                                                    !StartsWith(file, "platform/qt/qt_desktop."));
        if (!ownPart) continue;
        for (const Include& inc : includes) {
            if (inc.quoted || inc.target.empty() || inc.target[0] != 'Q') continue;
            const bool core = std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
                return fs::exists(folder / inc.target);
            });
            if (!core) found.push_back(Where(file, inc));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}
#endif

TEST_F(IncludeRules, OnlyThePlatformUsesTheSystemsHeaders) {
    // POSIX and Windows headers; <sys/...> covers stat, types, wait and the rest.
    const std::set<std::string> system = {"unistd.h",  "fcntl.h",   "windows.h", "io.h",     "direct.h",
                                          "dirent.h",  "termios.h", "pwd.h",     "grp.h",    "poll.h",
                                          "winbase.h", "fileapi.h", "dlfcn.h",   "signal.h", "pthread.h"};
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources) {
        if (StartsWith(file, "platform/")) continue;
        for (const Include& inc : includes) {
            std::string name = inc.target;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (!inc.quoted && (system.count(name) || StartsWith(name, "sys/")))
                found.push_back(Where(file, inc));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyTheProgramsAssemblyIncludesTheApplicationObject) {
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources)
        for (const Include& inc : includes)
            if (inc.quoted && inc.target == "app/visor_app.h" && file != "app/visor_app.h" &&
                !ApplicationObjectIncluders().count(file))
                found.push_back(Where(file, inc));
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyTheAssemblyAndTheirWindowsIncludeTheSinks) {
    std::vector<std::string> found;
    for (const auto& [file, includes] : sources)
        for (const Include& inc : includes) {
            const auto sink = SinkIncluders().find(FolderOf(inc.target));
            if (inc.quoted && sink != SinkIncluders().end() && FolderOf(file) != sink->first &&
                !sink->second.count(file))
                found.push_back(Where(file, inc));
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

// A quoted include is always a path from src/, so the rules above see every tie.
TEST_F(IncludeRules, EveryQuotedIncludeNamesAFileOfTheTree) {
    std::vector<std::string> unknown;
    for (const auto& [file, includes] : sources)
        for (const Include& inc : includes)
            if (inc.quoted && !sources.count(inc.target)) unknown.push_back(file + " includes " + inc.target);
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

}  // namespace
}  // namespace visor::test
