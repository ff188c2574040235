// The rules of docs/architecture.md read from the tree: every folder on its layer, including only
// the folders below it; the toolkit and the system's headers each in their own few folders; the
// application object and the sinks included only where the program is put together; no ring of
// files ("The layers and their ties"); the threads only the platform starts ("The threads"); the
// windows' two halves and their controls records named as "Names" says. Each test is one rule of
// the map; a rule the map states is here, and none that it does not.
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

struct SourceFile {
    std::vector<Include> includes;
    std::string code;  // the text without its // comments and its includes
};

// Every source file under `root`, by its path relative to it with `prefix` before, with its includes.
// Not called in the Windows build, which skips the tests that read the tree.
[[maybe_unused]] std::map<std::string, SourceFile> ReadSources(const fs::path& root,
                                                               const std::string& prefix = "") {
    const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, SourceFile> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        SourceFile& source = sources[prefix + fs::relative(entry.path(), root).generic_string()];
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch m;
            if (std::regex_search(text, m, includeLine))
                source.includes.push_back({m[2], m[1] == "\"", line});
            else
                source.code += text.substr(0, text.find("//"));
            source.code += "\n";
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
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

// The sinks beside the program and who may include them: the assembly (program/program_sinks.*),
// each sink's own window in ui/, the run without windows for the recording it starts, and the
// history view's reader and form, which read the recording's files back.
const std::map<std::string, std::set<std::string>>& SinkIncluders() {
    static const std::set<std::string> assembly = {"program/program_sinks.h", "program/program_sinks.cpp"};
    auto with = [](std::set<std::string> files) {
        files.insert(assembly.begin(), assembly.end());
        return files;
    };
    static const std::map<std::string, std::set<std::string>> sinks = {
        {"record",
         with({"ui/record_window.h", "program/headless.h", "program/headless.cpp",
               "history/recording_reader.cpp", "history/history_form.cpp", "history/time_scale.cpp"})},
        {"history", with({"ui/history_window.h"})},
        {"publish", with({"ui/publish_window.h"})},
    };
    return sinks;
}

class IncludeRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if !defined(_WIN32)
        const fs::path root(VISOR_SOURCE_DIR);
        sources = ReadSources(root / "src");
        others = ReadSources(root / "bench", "bench/");
        others.merge(ReadSources(root / "tests", "tests/"));
#endif
    }
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "reads the source tree, which stays on the machine that cross-builds";
#endif
        ASSERT_GT(sources.size(), 20u) << "sources not found under " << VISOR_SOURCE_DIR;
    }

    static inline std::map<std::string, SourceFile> sources;  // src/, by their paths from there
    static inline std::map<std::string, SourceFile> others;  // bench/ and tests/, by their paths from the top
};

// Every folder has its place in the picture, and each include points to its own folder or to one
// of the folders the picture puts below it.
TEST_F(IncludeRules, EveryFolderIncludesOnlyTheLayersBelowIt) {
    std::vector<std::string> found;
    for (const auto& [file, source] : sources) {
        const auto layer = Layers().find(FolderOf(file));
        if (layer == Layers().end()) {
            found.push_back(file + " is in a folder the map does not place");
            continue;
        }
        for (const Include& inc : source.includes) {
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
    for (const auto& [file, source] : sources) {
        const std::string folder = FolderOf(file);
        if (folder == "ui" || folder == "platform/qt" || file == "main.cpp") continue;
        for (const Include& inc : source.includes) {
            const bool toolkit = !inc.quoted && !inc.target.empty() && inc.target[0] == 'Q';
            const bool binding =
                inc.quoted && (StartsWith(inc.target, "ui/") || StartsWith(inc.target, "platform/qt/"));
            if (toolkit || binding) found.push_back(Where(file, inc));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

#if defined(VISOR_QT_NO_DISPLAY_INCLUDES)
// The executable's own parts and every header they reach through the tree's includes: a header of
// the windows (ui/main_window.h, say) included by main.cpp would bring Qt Widgets in with it.
TEST_F(IncludeRules, TheExecutablesOwnPartsNeedNoDisplayLibrary) {
    std::vector<fs::path> folders;  // QtCore's and Qt Serial Port's include folders
    std::stringstream list(VISOR_QT_NO_DISPLAY_INCLUDES);
    for (std::string folder; std::getline(list, folder, '|');)
        if (!folder.empty()) folders.emplace_back(folder);
    std::map<std::string, std::string> reached;  // file -> the own part it is reached from, and how
    std::vector<std::string> pending;
    for (const auto& entry : sources) {
        const std::string& file = entry.first;
        if (file == "main.cpp" ||
            (FolderOf(file) == "platform/qt" && !StartsWith(file, "platform/qt/qt_desktop."))) {
            reached[file] = file;
            pending.push_back(file);
        }
    }
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        for (const Include& inc : sources.at(file).includes)
            if (inc.quoted && sources.count(inc.target) && !reached.count(inc.target)) {
                reached[inc.target] = reached[file] + " -> " + inc.target;
                pending.push_back(inc.target);
            }
    }
    std::vector<std::string> found;
    for (const auto& [file, how] : reached)
        for (const Include& inc : sources.at(file).includes) {
            if (inc.quoted || inc.target.empty() || inc.target[0] != 'Q') continue;
            const bool core = std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
                return fs::exists(folder / inc.target);
            });
            if (!core) found.push_back(how + ": " + Where(file, inc));
        }
    EXPECT_EQ(found, std::vector<std::string>{});
}
#endif

// Outside platform/, the headers not of the tree are the standard C++ library's, Qt's (where the rule
// above allows) and nlohmann's JSON: anything else is the system's (<unistd.h>, <sys/...>,
// <netinet/...>, <windows.h>) or a library's that the platform wraps (<mosquitto.h>, <openssl/...>).
TEST_F(IncludeRules, OnlyThePlatformUsesTheSystemsHeaders) {
    const std::set<std::string> standard = {"algorithm",
                                            "any",
                                            "array",
                                            "atomic",
                                            "barrier",
                                            "bit",
                                            "bitset",
                                            "cassert",
                                            "cctype",
                                            "cerrno",
                                            "cfenv",
                                            "cfloat",
                                            "charconv",
                                            "chrono",
                                            "cinttypes",
                                            "climits",
                                            "clocale",
                                            "cmath",
                                            "codecvt",
                                            "compare",
                                            "complex",
                                            "concepts",
                                            "condition_variable",
                                            "coroutine",
                                            "csetjmp",
                                            "csignal",
                                            "cstdarg",
                                            "cstddef",
                                            "cstdint",
                                            "cstdio",
                                            "cstdlib",
                                            "cstring",
                                            "ctime",
                                            "cuchar",
                                            "cwchar",
                                            "cwctype",
                                            "deque",
                                            "exception",
                                            "execution",
                                            "filesystem",
                                            "format",
                                            "forward_list",
                                            "fstream",
                                            "functional",
                                            "future",
                                            "initializer_list",
                                            "iomanip",
                                            "ios",
                                            "iosfwd",
                                            "iostream",
                                            "istream",
                                            "iterator",
                                            "latch",
                                            "limits",
                                            "list",
                                            "locale",
                                            "map",
                                            "memory",
                                            "memory_resource",
                                            "mutex",
                                            "new",
                                            "numbers",
                                            "numeric",
                                            "optional",
                                            "ostream",
                                            "queue",
                                            "random",
                                            "ranges",
                                            "ratio",
                                            "regex",
                                            "scoped_allocator",
                                            "semaphore",
                                            "set",
                                            "shared_mutex",
                                            "source_location",
                                            "span",
                                            "sstream",
                                            "stack",
                                            "stdexcept",
                                            "stop_token",
                                            "streambuf",
                                            "string",
                                            "string_view",
                                            "syncstream",
                                            "system_error",
                                            "thread",
                                            "tuple",
                                            "type_traits",
                                            "typeindex",
                                            "typeinfo",
                                            "unordered_map",
                                            "unordered_set",
                                            "utility",
                                            "valarray",
                                            "variant",
                                            "vector",
                                            "version"};
    std::vector<std::string> found;
    for (const auto& [file, source] : sources) {
        if (StartsWith(file, "platform/")) continue;
        for (const Include& inc : source.includes)
            if (!inc.quoted && !standard.count(inc.target) && !StartsWith(inc.target, "Q") &&
                !StartsWith(inc.target, "nlohmann/"))
                found.push_back(Where(file, inc));
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyTheProgramsAssemblyIncludesTheApplicationObject) {
    std::vector<std::string> found;
    for (const auto& [file, source] : sources)
        for (const Include& inc : source.includes)
            if (inc.quoted && inc.target == "app/visor_app.h" && file != "app/visor_app.h" &&
                !ApplicationObjectIncluders().count(file))
                found.push_back(Where(file, inc));
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(IncludeRules, OnlyTheAssemblyAndTheirWindowsIncludeTheSinks) {
    std::vector<std::string> found;
    for (const auto& [file, source] : sources)
        for (const Include& inc : source.includes) {
            const auto sink = SinkIncluders().find(FolderOf(inc.target));
            if (inc.quoted && sink != SinkIncluders().end() && FolderOf(file) != sink->first &&
                !sink->second.count(file))
                found.push_back(Where(file, inc));
        }
    // A sink wired to the readings' signal (its folder's *_subsystem.h) is built by the assembly
    // alone, in the benchmarks and the tests too: what runs the program with its sinks takes them
    // from ProgramSinks; a sink's own tests build just the pieces under test.
    std::map<std::string, SourceFile> everyFile = sources;
    everyFile.insert(others.begin(), others.end());
    for (const auto& [file, source] : everyFile)
        for (const Include& inc : source.includes) {
            const bool assembled =
                SinkIncluders().count(FolderOf(inc.target)) && EndsWith(inc.target, "_subsystem.h");
            if (inc.quoted && assembled && file != "program/program_sinks.h")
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
        for (const Include& inc : sources.at(file).includes) {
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
    for (const auto& [file, source] : sources)
        for (const Include& inc : source.includes)
            if (inc.quoted && !sources.count(inc.target)) unknown.push_back(file + " includes " + inc.target);
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

// Every match of `pattern` on the lines of `code` that hold `word` (std::regex over every line of
// the tree would take seconds): where it begins in `code`, and its groups from the whole match on.
struct Found {
    std::size_t position;
    std::vector<std::string> groups;
};
std::vector<Found> FindOnLines(const std::string& code, const std::regex& pattern, const std::string& word) {
    std::vector<Found> found;
    for (std::size_t at = code.find(word); at != std::string::npos;) {
        const std::size_t begin = code.rfind('\n', at) == std::string::npos ? 0 : code.rfind('\n', at) + 1;
        const std::size_t end = std::min(code.find('\n', at), code.size());
        const std::string line = code.substr(begin, end - begin);
        for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator();
             ++it) {
            std::vector<std::string> groups;
            for (const auto& group : *it) groups.push_back(group.str());
            found.push_back({begin + static_cast<std::size_t>(it->position()), groups});
        }
        at = code.find(word, end);
    }
    return found;
}

// The helper threads of "The threads", by the file that starts each (its .h or .cpp): a file's sync,
// the recording's writer, the broker client's network thread. Nothing else of the program starts one.
const std::set<std::string>& ThreadStarters() {
    static const std::set<std::string> files = {"platform/background_sync", "platform/queued_append_files",
                                                "platform/mqtt/mosquitto_client"};
    return files;
}

TEST_F(IncludeRules, OnlyThePlatformsHelpersStartThreads) {
    // A thread object (not std::thread::id), a task on a thread of its own, the systems' and Qt's
    // ways (QThread::currentThread only asks which thread runs).
    const std::vector<std::pair<std::string, std::regex>> starts = {
        {"thread", std::regex(R"(\bstd::j?thread\b(?!::)|\bpthread_create\b|\b_?beginthread(ex)?\b)")},
        {"Thread", std::regex(R"(\bCreateThread\b|\bQThread\b(?!::currentThread\b)|\bQThreadPool\b)")},
        {"async", std::regex(R"(\bstd::async\b)")},
        {"QtConcurrent", std::regex(R"(\bQtConcurrent\b)")}};
    std::vector<std::string> found;
    for (const auto& [file, source] : sources) {
        if (ThreadStarters().count(file.substr(0, file.rfind('.')))) continue;
        for (const auto& [word, start] : starts)
            for (const Found& f : FindOnLines(source.code, start, word))
                found.push_back(file + " uses " + f.groups[0]);
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

// "ComPlcWindow" -> "com_plc_window".
std::string FileNameOf(const std::string& className) {
    std::string name;
    for (const char c : className) {
        if (std::isupper(static_cast<unsigned char>(c)) && !name.empty()) name += '_';
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The lines of a struct's body, from its opening brace at `open`, that are not blank, each trimmed.
std::vector<std::string> BodyLines(const std::string& code, std::size_t open) {
    std::vector<std::string> lines;
    std::string current;
    int depth = 1;
    for (std::size_t i = open + 1; i < code.size() && depth > 0; ++i) {
        depth += code[i] == '{' ? 1 : code[i] == '}' ? -1 : 0;
        if (code[i] != '\n' && depth > 0) {
            current += code[i];
            continue;
        }
        const auto first = current.find_first_not_of(" \t");
        if (first != std::string::npos)
            lines.push_back(current.substr(first, current.find_last_not_of(" \t") + 1 - first));
        current.clear();
    }
    return lines;
}

// "Names": a window's Qt half is <Name>Window in ui/<name>_window.h, over the record
// <Name>WindowControls; the core half never ends in Window, and holds the record as its member
// `controls`, which begins with the `caption` (when the window has a title) and the `WindowState
// window` and compares with a defaulted operator==.
TEST_F(IncludeRules, TheWindowsHalvesAreNamedAsTheMapSays) {
    const std::regex qtHalf(R"(class (\w+) : public WindowBase<\w+, (\w+)>)");
    const std::regex coreWindow(R"(\b(?:class|struct) (\w+Window)\b)");
    const std::regex record(R"(struct (\w+WindowControls) \{)");
    std::vector<std::string> found;
    std::set<std::string> shown, defined, held;
    for (const auto& [file, source] : sources) {
        const std::string& code = source.code;
        for (const Found& f : FindOnLines(code, qtHalf, "WindowBase<")) {
            const std::string &name = f.groups[1], &controls = f.groups[2];
            if (file != "ui/" + FileNameOf(name) + ".h" || !EndsWith(name, "Window") ||
                controls != name + "Controls")
                found.push_back(file + ": " + name + " over " + controls);
            shown.insert(controls);
        }
        if (FolderOf(file) == "ui" || StartsWith(file, "platform/qt/") || file == "main.cpp") continue;
        for (const Found& f : FindOnLines(code, coreWindow, "Window"))
            found.push_back(file + ": the core's " + f.groups[1]);
        for (const Found& f : FindOnLines(code, std::regex(R"((\w+WindowControls) controls;)"), " controls;"))
            held.insert(f.groups[1]);
        for (const Found& f : FindOnLines(code, record, "WindowControls {")) {
            const std::string& name = f.groups[1];
            defined.insert(name);
            const std::vector<std::string> lines = BodyLines(code, f.position + f.groups[0].size() - 1);
            const std::size_t window = !lines.empty() && StartsWith(lines[0], "std::string caption") ? 1 : 0;
            if (lines.size() <= window || !StartsWith(lines[window], "WindowState window"))
                found.push_back(file + ": " + name + " does not begin with its caption and window");
            if (std::find(lines.begin(), lines.end(),
                          "bool operator==(const " + name + "&) const = default;") == lines.end())
                found.push_back(file + ": " + name + " has no defaulted operator==");
        }
    }
    for (const std::string& name : defined)
        if (!held.count(name)) found.push_back(name + " is no core half's member controls");
    for (const std::string& name : shown)
        if (!defined.count(name))
            found.push_back(name + " is shown by a window but is no record of the core");
    EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
}  // namespace visor::test
