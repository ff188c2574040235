// Visor's performance in one run, as one table: the whole program (its core, the real Qt serial
// port and every window, offscreen) against the simulated controller on a pseudo-terminal with
// its line-time emulation. Each figure stands beside what the line or the timers allow:
//   - the exchange period of the acquisition loop polling three panels, against the line time of
//     the request and the reply plus the controller's pause, with the CPU the program spends;
//   - the same with the trend graph drawing eight curves and the three large displays open, and
//     both with the recording on, with the bytes it writes an hour;
//   - a silent controller's read against its timeout, a search step against its eight timeouts;
//   - the panel refresh, the trend graph's drawing and the start-up to the first shown window.
// Build it optimised (CMAKE_BUILD_TYPE=Release) for figures worth quoting.
//   visor_bench [--quick]
//   visor_bench --profile [N [loaded|traffic]]   only the rows at 9600 bit/s and the 50 ms pause
//                               (loaded: only the one with the graph and displays; traffic: only
//                               the plain one and the one with the traffic monitor open), N
//                               exchanges each (200), to run under a profiler
//   visor_bench --memory [N]    a long run of N exchanges (20000) at 9600 bit/s and the 50 ms pause
//                               with the graph, the displays and the traffic monitor open: the
//                               resident memory at its start and at its end
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "forwarding_port.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "ui/picture_box.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"
#include "ui/program_windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Boxes go to standard error: a modal box would stop the run.
class QuietDesktop : public visor::Desktop {
public:
    void messageBox(const std::string& text, int, const std::string& title) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override { return ""; }
    visor::Answer questionBox(const std::string&, int, const std::string&, visor::Answer d) override {
        return d;
    }
    visor::Answer choiceBox(const std::string&, int, const std::string&, visor::Answer d) override {
        return d;
    }
    std::optional<std::string> openFileDialog(const visor::FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFileDialog(const visor::FileDialogRequest&) override { return {}; }
    visor::ScreenSize screenSize() const override { return {1920 * 15, 1080 * 15}; }
    void setBusyCursor(bool) override {}
    [[noreturn]] void terminate() override { std::_Exit(0); }
};

// Forwards to the real port and notes every request.
class RecordingPort : public visor::test::ForwardingPort {
public:
    using visor::test::ForwardingPort::ForwardingPort;
    visor::PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        if (onWrite) onWrite();
        return inner_.write(bytes);
    }
    std::function<void()> onWrite;
};

// plcsim on a pseudo-terminal for as long as the object lives.
class Simulator {
public:
    explicit Simulator(const std::vector<std::string>& options) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(PLCSIM_PATH)};
            for (const auto& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(PLCSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
        close(out[0]);
    }
    ~Simulator() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

// The program's pieces over the real platform, started as the program starts.
struct Program {
    explicit Program(const std::string& directory)
        : port(qtPort), app(port, events, desktop, directory), windows((app.Start(), app), views) {
        views.refreshAll();
    }
    visor::ViewRefresh views;
    visor::QtEventLoop events{views};
    visor::QtSerialPort qtPort;
    RecordingPort port;
    QuietDesktop desktop;
    visor::VisorApp app;
    visor::ProgramWindows windows;
};

std::string FreshDirectory(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// --startup: one start of the program from nothing to its main window shown; prints the ms.
int RunStartup(int argc, char** argv, Clock::time_point start) {
    visor::ChooseEventDispatcher();
    QApplication qt(argc, argv);
    visor::RegisterProgramFonts();
    visor::InstallSpanishTranslations(qt);
    const std::string dir = FreshDirectory("visor-bench-start");
    Program program(dir);
    QWidget& main = program.windows.main;
    while (!(main.isVisible() && main.windowHandle() && main.windowHandle()->isExposed()) &&
           MsSince(start) < 5000)
        QCoreApplication::processEvents();
    main.repaint();  // the first picture of the window
    std::printf("%.3f\n", MsSince(start));
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    std::_Exit(0);  // as the program ends
}

// Median of `runs` start-ups, each in a process of its own.
double MedianStartupMs(int runs) {
    std::vector<double> ms;
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " --startup";
    for (int i = 0; i < runs; ++i) {
        FILE* child = popen(command.c_str(), "r");
        if (!child) continue;
        double value = 0;
        if (std::fscanf(child, "%lf", &value) == 1) ms.push_back(value);
        pclose(child);
    }
    if (ms.empty()) return NAN;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Timing {
    double medianMs = 0, worstMs = 0;
};

Timing Measure(int repetitions, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(MsSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Line time of a 20-byte request and its 20-byte reply at `bitsPerByte`.
double ExchangeLineMs(int baud, int bitsPerByte) { return 2 * 20 * bitsPerByte * 1000.0 / baud; }

// Counts the exchanges that brought no valid reply.
struct FailureCount {
    explicit FailureCount(visor::Acquisition& acquisition)
        : exchanges(
              acquisition.blockExchanged.connect([this](int, bool valid) { failed += valid ? 0 : 1; })) {}
    int failed = 0;
    visor::Connection exchanges;
};

struct Polling {
    int exchanges = 0, failed = 0;
    double meanMs = 0, worstMs = 0, cpuPerExchangeMs = 0, cpuShare = 0;
};

// The acquisition loop polling the three panels of station 1 at `baud` for `exchanges`
// exchanges: the period between consecutive requests and the CPU spent meanwhile.
Polling Poll(Program& p, int baud, int delayExtraMs, int exchanges) {
    Simulator sim({"--plc", "1@" + std::to_string(baud), "--line", std::to_string(baud) + ",e,8,2"});
    setenv("VISOR_COM1", sim.path().c_str(), 1);
    visor::LinkSettings& line = p.app.link.frames.settings;
    line.baudRate = static_cast<std::int16_t>(baud);
    line.parity = "e";
    line.dataBits = 8;
    line.stopBits = 2;
    line.delayExtraMs = static_cast<std::int16_t>(delayExtraMs);
    // At 1200 bit/s request and reply alone take longer than the 300 ms timeout.
    line.timeoutExtraMs = static_cast<std::int16_t>(baud < 2400 ? 200 : 0);
    p.app.link.port.SelectComPort(1);
    FailureCount failures(p.app.link.acquisition);

    // The first round settles the line; the count starts with the request after it.
    constexpr int SETTLE = 3;
    std::vector<Clock::time_point> at;
    double cpuStart = 0, cpuEnd = 0;
    p.port.onWrite = [&] {
        at.push_back(Clock::now());
        if (at.size() == SETTLE + 1) cpuStart = CpuMs();
        if (static_cast<int>(at.size()) == SETTLE + 1 + exchanges) {
            cpuEnd = CpuMs();
            p.app.link.acquisition.RequestStop();
        }
    };
    p.app.link.acquisition.RunAcquisition();
    p.port.onWrite = nullptr;
    failures.exchanges.disconnect();
    p.port.close();

    Polling r;
    r.exchanges = exchanges;
    r.failed = failures.failed;
    double sum = 0;
    for (std::size_t i = SETTLE + 1; i < at.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count();
        sum += ms;
        r.worstMs = std::max(r.worstMs, ms);
    }
    r.meanMs = sum / exchanges;
    r.cpuPerExchangeMs = (cpuEnd - cpuStart) / exchanges;
    r.cpuShare = (cpuEnd - cpuStart) / sum;
    return r;
}

// The trend graph open on panel 0 with eight curves taking a sample every 0.1 s, shifting when the
// buffer is full, and the three large displays open.
void OpenGraphAndDisplays(Program& p) {
    visor::VisorApp& app = p.app;
    app.mainForm.addressing.LinkGraph(0);
    app.ShowGraph();
    for (int c = 0; c < visor::CURVE_COUNT; ++c) {
        app.graphs.graphSettings.SetCurveEnabled(c, true);
        app.graphs.graphSettings.BindPicked(c, c);
    }
    app.graphs.graphSettings.SetText(visor::BOX_TIME, "0.1");
    app.graphs.trend.SettingsAceptar();
    app.graphs.trend.SetAutoShift(true);
    for (int n = 0; n < visor::LARGE_DISPLAY_COUNT; ++n) app.ShowLargeDisplay(n);
    p.views.refreshAll();
    QCoreApplication::processEvents();
}

void CloseGraphAndDisplays(Program& p) {
    p.app.graphs.trend.Close();
    for (auto& d : p.app.graphs.displays) d.Close();
    p.views.refreshAll();
    QCoreApplication::processEvents();
}

struct Waiting {
    double meanMs = 0, cpuMs = 0;
};

// Port 1 on `sim` (a controller that never answers) at 4800 bit/s with the plain timeout.
void OpenSilentLine(Program& p, const Simulator& sim) {
    setenv("VISOR_COM1", sim.path().c_str(), 1);
    visor::LinkSettings& line = p.app.link.frames.settings;
    line.baudRate = 4800;
    line.timeoutExtraMs = 0;
    p.app.link.port.SelectComPort(1);
}

// Reads of a station nobody answers.
Waiting SilentReads(Program& p, int reads) {
    Simulator sim({"--silent"});
    OpenSilentLine(p, sim);
    visor::FrameLink& link = p.app.link.frames;
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    for (int i = 0; i < reads; ++i) {
        link.frame = {};
        link.frame.frameFormat = 1;
        link.frame.plcId = 1;
        link.frame.command = visor::CMD_READ_BLOCK;
        link.SendFrame();
        link.ReceiveFrame();
    }
    Waiting w{MsSince(t0) / reads, (CpuMs() - cpu0) / reads};
    p.port.close();
    return w;
}

// One step of the controller search with the four speeds ticked and nobody answering.
Waiting SearchSteps(Program& p, int steps) {
    Simulator sim({"--silent"});
    OpenSilentLine(p, sim);
    visor::ControllerSearch& search = p.app.link.search;
    search.Show();
    for (int k = 0; k < visor::SEARCH_SPEED_COUNT; ++k) search.TickSpeed(k, true);
    search.searchActive = true;
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) search.SearchStep(p.app.link.acquisition);
    Waiting w{MsSince(t0) / steps, (CpuMs() - cpu0) / steps};
    search.Salir();
    p.port.close();
    return w;
}

void Header(const char* title) { std::printf("\n%s\n", title); }

// The process's resident memory in MB, as the system counts it.
double ResidentMb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb / 1024.0;
}

// A service runs for months: what the program holds must not grow with the exchanges. A first
// stretch fills every bounded store (the graph's buffer, the traffic list, the grids' kept texts);
// after it, the resident memory stays where it is.
int RunMemory(Program& p, int exchanges) {
    OpenGraphAndDisplays(p);
    p.app.ShowTrafficMonitor();
    p.views.refreshAll();
    const int settle = 2000;
    Poll(p, 9600, -150, settle);
    Header("resident memory, 9600 bit/s, 50 ms pause, graph + 3 displays + traffic monitor");
    std::printf("%-32s %7s %4s %9s\n", "after the first 2000 and", "n", "lost", "MB");
    std::printf("%-32s %7d %4d %9.1f\n", "", 0, 0, ResidentMb());
    // Tenths of the run: a store that only fills up levels off, one that leaks goes on growing.
    const int step = std::max(1, exchanges / 10);
    int done = 0, lost = 0;
    while (done < exchanges) {
        const Polling r = Poll(p, 9600, -150, std::min(step, exchanges - done));
        done += r.exchanges;
        lost += r.failed;
        std::printf("%-32s %7d %4d %9.1f\n", "", done, lost, ResidentMb());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string option = argc > 1 ? argv[1] : "";
    const bool quick = option == "--quick";
    const bool profile = option == "--profile";
    const int profileExchanges = profile && argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::string only = profile && argc > 3 ? argv[3] : "";
    if (option == "--startup") return RunStartup(argc, argv, start);

    const double startupMs = profile || option == "--memory" ? 0 : MedianStartupMs(quick ? 3 : 7);

    visor::ChooseEventDispatcher();
    QApplication qt(argc, argv);
    visor::RegisterProgramFonts();
    visor::InstallSpanishTranslations(qt);
    const std::string dir = FreshDirectory("visor-bench");
    Program p(dir);
    if (option == "--memory") return RunMemory(p, argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000);

    // --- The line -------------------------------------------------------------------------
    struct Case {
        int baud, delayExtraMs, exchanges;
    };
    const int scale = quick ? 4 : 1;
    const std::vector<Case> cases{
        {1200, 0, 8 / scale * 2}, {1200, -150, 8 / scale * 2},
        {4800, 0, 40 / scale},    {4800, -150, 40 / scale},
        {9600, 0, 40 / scale},    {9600, -150, profile ? profileExchanges : 200 / scale}};
    std::printf("Visor benchmark: three panels polled from station 1 through plcsim on a pseudo-terminal\n");
    std::printf("limit = line time of a 20-byte request and reply + pause (200 ms + extra pause);\n");
    std::printf("the line time at 12 bits a byte (8E2 on a real line), and at 11 as plcsim counts\n");
    std::printf("it on a pseudo-terminal (no parity bit there): the ratio is against the latter.\n");
    Header("exchange period, polling three panels");
    std::printf("%-32s %5s %4s %9s %9s %9s %9s %7s %9s %7s\n", "case", "n", "lost", "limit 12b", "limit pty",
                "mean ms", "worst ms", "ratio", "CPU ms/ex", "% core");
    Polling unwatched;  // 9600 bit/s, 50 ms: the row the traffic monitor's is held against
    auto line = [](const std::string& name, const Case& c, const Polling& r) {
        const double pause = visor::BASE_PAUSE_MS + c.delayExtraMs;
        const double pty = ExchangeLineMs(c.baud, 11) + pause;
        std::printf("%-32s %5d %4d %9.1f %9.1f %9.2f %9.2f %7.4f %9.3f %7.3f\n", name.c_str(), r.exchanges,
                    r.failed, ExchangeLineMs(c.baud, 12) + pause, pty, r.meanMs, r.worstMs, r.meanMs / pty,
                    r.cpuPerExchangeMs, 100 * r.cpuShare);
    };
    for (const Case& c : cases) {
        if (profile && (only == "loaded" || c.baud != 9600 || c.delayExtraMs != -150)) continue;
        const std::string name = std::to_string(c.baud) + " bit/s, pause " +
                                 std::to_string(visor::BASE_PAUSE_MS + c.delayExtraMs) + " ms";
        const Polling r = Poll(p, c.baud, c.delayExtraMs, c.exchanges);
        line(name, c, r);
        if (c.baud == 9600 && c.delayExtraMs == -150) unwatched = r;
    }
    const Case loaded{9600, -150, profile ? profileExchanges : 200 / scale};
    // The traffic monitor open and following the line: a line a request appended to its list.
    if (only != "loaded") {
        p.app.link.traffic.Show();
        p.views.refreshAll();
        QCoreApplication::processEvents();
        const Polling watched = Poll(p, loaded.baud, loaded.delayExtraMs, loaded.exchanges);
        line("9600, 50 ms, traffic monitor", loaded, watched);
        p.app.link.traffic.Close();
        p.views.refreshAll();
        QCoreApplication::processEvents();
        if (unwatched.cpuPerExchangeMs > 0)
            std::printf("traffic monitor open: %.2f times the CPU of the plain row (goal: at most 1.33)\n",
                        watched.cpuPerExchangeMs / unwatched.cpuPerExchangeMs);
    }
    if (only != "traffic") {
        OpenGraphAndDisplays(p);
        line("9600, 50 ms, graph + 3 displays", loaded,
             Poll(p, loaded.baud, loaded.delayExtraMs, loaded.exchanges));
        CloseGraphAndDisplays(p);
    }
    if (profile) {
        std::fflush(stdout);
        std::_Exit(0);
    }

    // The same with the recording on: one line per read, synced once a second.
    const std::string recordFolder = dir + "/registros";
    std::filesystem::create_directories(recordFolder);
    struct RecordedRun {
        Polling polling;
        double bytesPerHour = 0;
    };
    auto recorded = [&](const Case& c) {
        std::string error;
        visor::Recording& recording = p.app.record.recording;
        if (!recording.Start(recordFolder, 100LL << 20, error)) std::fprintf(stderr, "%s\n", error.c_str());
        const auto t0 = Clock::now();
        RecordedRun run{Poll(p, c.baud, c.delayExtraMs, c.exchanges), 0};
        const double ms = MsSince(t0);
        run.bytesPerHour = recording.status().bytes * 3.6e6 / ms;
        recording.Stop();
        return run;
    };
    const Case plain{9600, -150, 200 / scale};
    const RecordedRun plainRecorded = recorded(plain);
    line("9600, 50 ms, recording", plain, plainRecorded.polling);
    OpenGraphAndDisplays(p);
    const RecordedRun loadedRecorded = recorded(loaded);
    line("9600, 50 ms, graph + displays + rec.", loaded, loadedRecorded.polling);
    CloseGraphAndDisplays(p);
    std::printf("recording at 9600 bit/s, 50 ms pause: %.2f MB an hour (%.0f bytes a read)\n",
                plainRecorded.bytesPerHour / 1e6,
                plainRecorded.bytesPerHour * plainRecorded.polling.meanMs / 3.6e6);
    const Case slow{4800, 0, 40 / scale};
    const RecordedRun slowRecorded = recorded(slow);
    line("4800 bit/s, pause 200 ms, rec.", slow, slowRecorded.polling);
    std::printf("recording at 4800 bit/s, 200 ms pause: %.2f MB an hour\n", slowRecorded.bytesPerHour / 1e6);

    Header("waiting for nobody");
    std::printf("%-32s %9s %9s %9s\n", "case", "limit ms", "mean ms", "CPU ms");
    const Waiting silent = SilentReads(p, quick ? 2 : 4);
    std::printf("%-32s %9d %9.2f %9.3f\n", "read, silent station", visor::BASE_TIMEOUT_MS, silent.meanMs,
                silent.cpuMs);
    const Waiting search = SearchSteps(p, quick ? 1 : 2);
    std::printf("%-32s %9d %9.2f %9.3f\n", "search step, 4 speeds",
                2 * visor::SEARCH_SPEED_COUNT * visor::BASE_TIMEOUT_MS, search.meanMs, search.cpuMs);

    // --- The drawing --------------------------------------------------------------------------
    const int repetitions = quick ? 50 : 200;
    Header("drawing (offscreen)");
    std::printf("%-44s %10s %10s\n", "operation", "median ms", "worst ms");
    auto row = [](const char* name, const Timing& t) {
        std::printf("%-44s %10.3f %10.3f\n", name, t.medianMs, t.worstMs);
    };
    visor::VisorApp& app = p.app;
    int tick = 0;
    // New bytes each time, so that every cell changes.
    auto newBytes = [&] {
        ++tick;
        for (int k = 0; k < 16; ++k) app.panelData[0][k] = static_cast<std::int16_t>((tick * 7 + k) & 0xFF);
    };
    row("refreshAll, nothing changed", Measure(repetitions, [&] { p.views.refreshAll(); }));
    row("RefreshSource, one panel", Measure(repetitions, [&] {
            newBytes();
            app.mainForm.view.RefreshSource(0);
        }));
    row("RefreshSource + the window's refresh", Measure(repetitions, [&] {
            newBytes();
            app.mainForm.view.RefreshSource(0);
            p.views.refreshAll();
            p.windows.main.repaint();
        }));

    OpenGraphAndDisplays(p);
    visor::GraphData& graph = app.graphs.graph;
    visor::TrendGraph& trend = app.graphs.trend;
    trend.SetAutoShift(false);
    p.events.processEvents();
    for (int c = 0; c < visor::CURVE_COUNT; ++c)
        for (int i = 0; i <= visor::LAST_POSITION; ++i)
            graph.samples[c][i] =
                static_cast<float>(400 + 350 * std::sin(i / (7.0 + c)) * std::cos(i / 53.0));
    graph.sampleIndex = visor::LAST_POSITION;
    // Each run ends with the strokes finished in the pictures.
    auto finished = [&p] {
        for (auto* picture : p.windows.graph.findChildren<visor::PictureBox*>()) picture->image();
    };
    row("RedrawCurves, 8 curves x 1001 points", Measure(repetitions, [&] {
            trend.RedrawCurves();
            finished();
        }));
    bool zoomed = false;
    row("SetViewAndScales, both strips", Measure(repetitions, [&] {
            zoomed = !zoomed;
            trend.SetViewAndScales(zoomed ? 100 : 0, zoomed ? 700 : 800, zoomed ? 900 : 1000,
                                   zoomed ? 100 : 0);
            finished();
        }));
    trend.SetViewAndScales(0, 800, 1000, 0);
    visor::PanelValues values;
    values.graphLinked = true;
    auto feed = [&] {
        graph.SampleDue();
        trend.sourceRefreshed(0, values);
        finished();
    };
    row("one sample, new segments only", Measure(repetitions, feed));
    trend.SetAutoShift(true);
    row("one sample, buffer full, auto-shift", Measure(repetitions, feed));
    CloseGraphAndDisplays(p);

    Header("start-up");
    std::printf("%-44s %10.1f ms (median of %d processes)\n", "main() to the main window shown", startupMs,
                quick ? 3 : 7);
    std::printf("\nwhole run %.1f s\n", MsSince(start) / 1000);
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    std::_Exit(0);
}
