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
//   visor_bench --table [RUNS [N [ROW]]]  the README's table: each feature beside its plain twin,
//                               two processes started together, each on its own plcsim (the
//                               windowed ones on an Xvfb of their own, the publishing on a mosquitto
//                               of its own), RUNS runs (3) of N exchanges (200); ROW: only the rows
//                               whose name starts so; then the start-up from exec
//   visor_bench --twin [--windowed] [--graph] [--record] [--publish PORT [--names|--names48]
//                      [--by-exception SECONDS]] [--exchanges N]
//                               one twin, as --table starts it: prints START as it starts counting
//                               and one RESULT line (exchanges, lost, mean and worst ms, CPU, user
//                               and system ms an exchange, context switches an exchange), after a
//                               MESSAGES line (the messages it published meanwhile) when it publishes.
//                               --names: 16 names, the three panels at 0; --names48: the panels at
//                               0, 16 and 32, each address of the three named
//   visor_bench [--quick]
//   visor_bench --profile [N [loaded|traffic]]   only the rows at 9600 bit/s and the 50 ms pause
//                               (loaded: only the one with the graph and displays; traffic: only
//                               the plain one and the one with the traffic monitor open), N
//                               exchanges each (200), to run under a profiler
//   visor_bench --memory [N]    a long run of N exchanges (20000) at 9600 bit/s and the 50 ms pause
//                               with the graph, the displays and the traffic monitor open: the
//                               resident memory at its start and at its end
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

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
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "forwarding_port.h"
#include "link/frame_link.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "program/program_sinks.h"
#include "ui/picture_box.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"
#include "ui/program_windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The process's own CPU (every thread's) and its sleeps: each wake-up is a switch to it.
struct Usage {
    double userMs = 0, systemMs = 0;
    long switches = 0;
    double cpuMs() const { return userMs + systemMs; }
};

Usage UsageNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3,
            u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3, u.ru_nvcsw + u.ru_nivcsw};
}

double CpuMs() { return UsageNow().cpuMs(); }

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
    // With `keepLog`, its standard error (the log of --verbose) is kept for log().
    explicit Simulator(const std::vector<std::string>& options, bool keepLog = false) {
        int out[2], err[2] = {-1, -1};
        if (pipe(out) != 0 || (keepLog && pipe(err) != 0)) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            if (keepLog) {
                dup2(err[1], STDERR_FILENO);
                close(err[0]);
            }
            std::vector<char*> argv{const_cast<char*>(PLCSIM_PATH)};
            for (const auto& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(PLCSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        if (keepLog) {
            close(err[1]);
            log_ = err[0];
        }
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
        close(out[0]);
    }
    ~Simulator() {
        if (log_ >= 0) close(log_);
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    const std::string& path() const { return path_; }
    int log() const { return log_; }

private:
    pid_t pid_ = -1;
    int log_ = -1;
    std::string path_;
};

// The program's pieces over the real platform, started as the program starts; without windows as
// `visor --headless` runs.
struct Program {
    explicit Program(const std::string& directory, bool withWindows = true)
        : port(qtPort), app(port, events, desktop, directory) {
        app.Start();
        if (withWindows) windows.emplace(app, sinks, views);
        views.refreshAll();
    }
    visor::ViewRefresh views;
    visor::QtEventLoop events{views};
    visor::QtSerialPort qtPort;
    RecordingPort port;
    QuietDesktop desktop;
    visor::VisorApp app;
    // The broker client's thread reports through the Qt event queue; it publishes only when asked.
    visor::MosquittoClient broker{[](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    }};
    visor::ProgramSinks sinks{app, events, desktop, broker};
    std::optional<visor::ProgramWindows> windows;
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
    visor::ChooseDisplayTransport();
    QApplication qt(argc, argv);
    visor::RegisterProgramFonts();
    visor::InstallSpanishTranslations(qt);
    const std::string dir = FreshDirectory("visor-bench-start");
    Program program(dir);
    QWidget& main = program.windows->main;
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
    double userPerExchangeMs = 0, systemPerExchangeMs = 0, switchesPerExchange = 0;
};

// The acquisition loop polling the three panels of station 1 at `baud` for `exchanges`
// exchanges after `settle` that settle the line (and whatever else starts with it): the period
// between consecutive requests and the CPU spent meanwhile. `counting` is called as the count starts.
Polling Poll(Program& p, int baud, int delayExtraMs, int exchanges, int settle = 3,
             const std::function<void()>& counting = {}) {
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
    const std::size_t SETTLE = static_cast<std::size_t>(settle);
    std::vector<Clock::time_point> at;
    Usage start, end;
    p.port.onWrite = [&] {
        at.push_back(Clock::now());
        if (at.size() == SETTLE + 1) {
            if (counting) counting();
            start = UsageNow();
        }
        if (at.size() == SETTLE + 1 + static_cast<std::size_t>(exchanges)) {
            end = UsageNow();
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
    r.cpuPerExchangeMs = (end.cpuMs() - start.cpuMs()) / exchanges;
    r.cpuShare = (end.cpuMs() - start.cpuMs()) / sum;
    r.userPerExchangeMs = (end.userMs - start.userMs) / exchanges;
    r.systemPerExchangeMs = (end.systemMs - start.systemMs) / exchanges;
    r.switchesPerExchange = static_cast<double>(end.switches - start.switches) / exchanges;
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

// --- Side by side ---------------------------------------------------------------------------------
// A feature against its plain twin: two processes, each polling its own plcsim, started together
// and measured over the same exchanges, so that what the machine does meanwhile weighs on both.

// One twin: the program with what its row names, 9600 bit/s with the 50 ms pause, three panels.
struct TwinOptions {
    bool windowed = false, graph = false, record = false, names = false, names48 = false;
    int publishPort = 0, exchanges = 200, settle = 10;
    int byExceptionSeconds = 0;  // > 0: report by exception, dead band 0
};

void PrintResult(const Polling& r) {
    std::printf("RESULT %d %d %.4f %.4f %.5f %.5f %.5f %.3f\n", r.exchanges, r.failed, r.meanMs, r.worstMs,
                r.cpuPerExchangeMs, r.userPerExchangeMs, r.systemPerExchangeMs, r.switchesPerExchange);
    std::fflush(stdout);
}

int RunTwin(const TwinOptions& o, int argc, char** argv) {
    visor::ChooseEventDispatcher();
    std::unique_ptr<QCoreApplication> qt;
    if (o.windowed) {
        visor::ChooseDisplayTransport();
        qt = std::make_unique<QApplication>(argc, argv);
        visor::RegisterProgramFonts();
        visor::InstallSpanishTranslations(*qt);
    } else {
        qt = std::make_unique<QCoreApplication>(argc, argv);
    }
    const std::string dir = FreshDirectory("visor-twin");
    Program p(dir, o.windowed);
    if (o.windowed) {
        QWidget& main = p.windows->main;
        const auto shown = Clock::now();
        while (!(main.windowHandle() && main.windowHandle()->isExposed()) && MsSince(shown) < 5000)
            QCoreApplication::processEvents();
    }
    if (o.graph) OpenGraphAndDisplays(p);
    if (o.names || o.names48)
        for (int a = 0; a < 3 * 16; ++a) p.app.files.equNames[a] = "DIR_" + std::to_string(a);
    // Three blocks of their own: the live one of plcsim (a counter, a wave, a toggling bit), its name
    // and one that holds still.
    if (o.names48)
        for (int panel = 0; panel < 3; ++panel)
            p.app.mainForm.addressing.SetAddressText(panel, std::to_string(16 * panel));
    visor::Publisher* publisher = &p.sinks.publish.publisher;
    if (o.publishPort) {
        visor::PublishOptions options;
        options.address = {"127.0.0.1", o.publishPort, false};
        options.station = "twin-" + std::to_string(getpid());
        options.byException.everySeconds = o.byExceptionSeconds;
        publisher->Start(options);
        const auto asked = Clock::now();
        while (publisher->state() != visor::PublishState::Connected && MsSince(asked) < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (o.record) {
        std::string error;
        std::filesystem::create_directories(dir + "/registros");
        if (!p.sinks.record.recording.Start(dir + "/registros", 100LL << 20, error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    // Every message a reading made, confirmed or still waiting.
    const auto made = [publisher] {
        return publisher->delivered() + static_cast<long long>(publisher->waiting());
    };
    long long madeAtStart = 0;
    const Polling r = Poll(p, 9600, -150, o.exchanges, o.settle, [&] {
        madeAtStart = made();
        std::printf("START\n");
        std::fflush(stdout);
    });
    if (o.publishPort) std::printf("MESSAGES %lld\n", made() - madeAtStart);
    PrintResult(r);
    if (o.record) p.sinks.record.recording.Stop();
    std::filesystem::remove_all(dir);
    std::_Exit(0);
}

// A child process; `environment` adds to the parent's.
struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

Child Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
            bool quiet = false) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& c : command) argv.push_back(const_cast<char*>(c.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    return {pid, out[0]};
}

// utime + stime of a process, in ms.
double ProcessCpuMs(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char text[1024] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    const char* after = std::strrchr(text, ')');
    if (!after) return 0;
    unsigned long utime = 0, stime = 0;
    // After the name: state, then fields 4..13, then utime (14) and stime (15).
    if (std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

double LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    double load = 0;
    if (f) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

struct TwinResult {
    bool ok = false;
    Polling r;
    long long messages = -1;          // published over its exchanges, when it publishes
    double displayMsPerExchange = 0;  // the display server's CPU over this twin's exchanges
};

// Runs the commands together and reads their results; `display`'s CPU is charged to the twin at
// `displayTwin`, from its START to its RESULT.
std::vector<TwinResult> RunTogether(const std::vector<std::vector<std::string>>& commands,
                                    const std::vector<std::vector<std::string>>& environments, pid_t display,
                                    int displayTwin) {
    std::vector<Child> children;
    for (std::size_t i = 0; i < commands.size(); ++i) children.push_back(Spawn(commands[i], environments[i]));
    std::vector<TwinResult> results(commands.size());
    std::vector<std::string> pending(commands.size());
    std::vector<bool> open(commands.size(), true);
    double displayStart = 0;
    const auto started = Clock::now();
    while (std::count(open.begin(), open.end(), true) > 0 && MsSince(started) < 300000) {
        std::vector<pollfd> fds;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < children.size(); ++i)
            if (open[i]) {
                fds.push_back({children[i].out, POLLIN, 0});
                which.push_back(i);
            }
        if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            const std::size_t i = which[k];
            char buffer[512];
            const ssize_t n = read(children[i].out, buffer, sizeof buffer);
            if (n <= 0) {
                open[i] = false;
                continue;
            }
            pending[i].append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending[i].find('\n')) != std::string::npos;) {
                const std::string line = pending[i].substr(0, end);
                pending[i].erase(0, end + 1);
                if (line == "START" && static_cast<int>(i) == displayTwin && display > 0)
                    displayStart = ProcessCpuMs(display);
                Polling& r = results[i].r;
                std::sscanf(line.c_str(), "MESSAGES %lld", &results[i].messages);
                if (std::sscanf(line.c_str(), "RESULT %d %d %lf %lf %lf %lf %lf %lf", &r.exchanges, &r.failed,
                                &r.meanMs, &r.worstMs, &r.cpuPerExchangeMs, &r.userPerExchangeMs,
                                &r.systemPerExchangeMs, &r.switchesPerExchange) == 8) {
                    results[i].ok = r.exchanges > 0;
                    r.cpuShare = r.cpuPerExchangeMs / r.meanMs;
                    if (static_cast<int>(i) == displayTwin && display > 0)
                        results[i].displayMsPerExchange =
                            (ProcessCpuMs(display) - displayStart) / r.exchanges;
                }
            }
        }
    }
    for (auto& c : children) {
        close(c.out);
        if (c.pid > 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
        }
    }
    return results;
}

// A background server for the rows that need one, ended with the object.
class Server {
public:
    Server() = default;
    Server(const std::vector<std::string>& command) : child_(Spawn(command, {}, true)) {}
    ~Server() {
        if (child_.pid <= 0) return;
        close(child_.out);
        kill(child_.pid, SIGTERM);
        waitpid(child_.pid, nullptr, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    pid_t pid() const { return child_.pid; }
    int out() const { return child_.out; }  // its standard output

private:
    Child child_;
};

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool WaitForPort(int port, int ms) {
    const auto start = Clock::now();
    while (MsSince(start) < ms) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool connected = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (connected) return true;
        usleep(20000);
    }
    return false;
}

// The median and the range of some figures.
struct Spread {
    double median = NAN, low = NAN, high = NAN;
};

Spread SpreadOf(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The request of the floor's loop: a read of block 0 of controller 1, as the program sends it.
std::string FloorRequestHex() {
    visor::FrameBuffer frame;
    frame.frameFormat = 1;
    frame.plcId = 1;
    frame.command = visor::CMD_READ_BLOCK;
    std::string hex;
    char digits[3];
    for (const std::uint8_t b : visor::FrameLink::BuildFrame(frame)) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// Waits up to `ms` for a line on `fd` that holds `mark`.
bool WaitForLine(int fd, const char* mark, int ms) {
    std::string text;
    const auto start = Clock::now();
    while (MsSince(start) < ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find(mark) != std::string::npos) return true;
    }
    return false;
}

void EndChild(const Child& c) {
    if (c.out >= 0) close(c.out);
    if (c.pid <= 0) return;
    kill(c.pid, SIGKILL);  // no settings written
    waitpid(c.pid, nullptr, 0);
}

// From exec to the first request on the line: `visor --headless` with port 2 on plcsim, from the
// settings file the demo starts with.
double HeadlessStartMs(const std::string& dir) {
    Simulator sim({"--verbose"}, true);
    const std::string ini = dir + "/start.ini";
    const Child writer = Spawn({DEMO_SETTINGS_PATH, ini});
    close(writer.out);
    waitpid(writer.pid, nullptr, 0);
    WaitForLine(sim.log(), "bits/s", 1000);  // the controllers it simulates
    const auto start = Clock::now();
    const Child visor = Spawn({VISOR_PATH, "--headless", "--settings", ini, "--com2", sim.path()}, {}, true);
    const bool asked = WaitForLine(sim.log(), " ms: ", 5000);
    const double ms = MsSince(start);
    EndChild(visor);
    return asked ? ms : NAN;
}

// From exec to the main window mapped on the display: `visor` as it starts with nothing.
double WindowedStartMs(const std::string& display) {
    xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x)) return NAN;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    const std::string dir = FreshDirectory("visor-bench-map");
    const auto start = Clock::now();
    const Child visor =
        Spawn({VISOR_PATH}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + dir}, true);
    double ms = NAN;
    while (std::isnan(ms) && MsSince(start) < 10000) {
        pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
        poll(&p, 1, 10);
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && std::isnan(ms)) ms = MsSince(start);
            std::free(e);
        }
    }
    EndChild(visor);
    xcb_disconnect(x);
    std::filesystem::remove_all(dir);
    return ms;
}

// A display of its own for the windowed twins. Xvfb picks a free number itself and writes it on
// its output once it listens (-displayfd): two benchmarks started together, each looking for a
// free number first, would both take the same one, and one of them would watch a server that
// exited.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24",
                                                 "-nolisten", "tcp", "-noreset"});
        std::string number;
        pollfd ready{server_->out(), POLLIN, 0};
        const auto start = Clock::now();
        while (MsSince(start) < 5000 && poll(&ready, 1, 100) >= 0) {
            if (!(ready.revents & (POLLIN | POLLHUP))) continue;
            char c = 0;
            if (read(ready.fd, &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        if (number.empty())
            std::fprintf(stderr, "visor_bench: Xvfb gave no display number within 5 s\n");
        else
            name_ = ":" + number;
    }
    const std::string& name() const { return name_; }
    pid_t pid() const { return server_ ? server_->pid() : -1; }

private:
    std::string name_;
    std::optional<Server> server_;
};

// A mosquitto on 127.0.0.1 for the publishing rows.
class LocalBroker {
public:
    explicit LocalBroker(const std::string& dir) : port_(FreePort()) {
        const std::string conf = dir + "/mosquitto.conf";
        std::FILE* f = std::fopen(conf.c_str(), "w");
        if (f) {
            std::fprintf(f, "listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n", port_);
            std::fclose(f);
        }
        server_.emplace(std::vector<std::string>{"mosquitto", "-c", conf});
        if (!WaitForPort(port_, 5000)) port_ = 0;
    }
    int port() const { return port_; }
    pid_t pid() const { return server_ ? server_->pid() : -1; }

private:
    int port_;
    std::optional<Server> server_;
};

// --table [RUNS [EXCHANGES [ROW]]]: the README's table, every row its two twins side by side (only
// the rows whose name starts with ROW, when given, and no start-up then).
int RunTable(int runs, int exchanges, const std::string& only) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string dir = FreshDirectory("visor-bench-table");
    VirtualDisplay display;
    LocalBroker broker(dir);
    const std::string n = std::to_string(exchanges);
    auto twin = [&](std::vector<std::string> features) {
        std::vector<std::string> c{self, "--twin", "--exchanges", n};
        c.insert(c.end(), features.begin(), features.end());
        return c;
    };
    const std::vector<std::string> plainEnv;
    const std::string runtime = dir + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::vector<std::string> windowEnv{"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                                             "XDG_RUNTIME_DIR=" + runtime};
    const std::string port = std::to_string(broker.port());
    enum class Compare { Ratio, Points, Period, Messages };
    struct Row {
        const char* name;
        std::vector<std::string> feature;
        bool windowed;
        Compare compare;
        const char* goal;
        std::vector<std::string> twinFeature = {};  // the plain twin's, when it is not the bare program
    };
    const std::vector<Row> rows{
        {"3 panels, windows on Xvfb / none", {"--windowed"}, true, Compare::Ratio, "<= 1.5"},
        {"graph 8 curves + 3 displays / none", {"--windowed", "--graph"}, true, Compare::Ratio, "<= 2.0"},
        {"publishing, no names - none", {"--publish", port}, false, Compare::Points, ""},
        {"publishing, 16 names a panel - none",
         {"--publish", port, "--names"},
         false,
         Compare::Points,
         "<= +0.1"},
        // Both publish 48 names; the figure is their messages a second, each beside the other.
        {"by exception, 48 names / every read",
         {"--publish", port, "--names48", "--by-exception", "60"},
         false,
         Compare::Messages,
         "",
         {"--publish", port, "--names48"}},
        {"recording - none", {"--record"}, false, Compare::Points, "<= +0.1"},
        {"period / limit: visor, floor", {}, false, Compare::Period, "<= 1.006"},
    };
    // The display server's CPU goes beside the windowed rows, the broker's beside the publishing.
    // (Not when both twins publish: the broker's work is then for the two.)
    auto watchedBy = [&](const Row& row) {
        if (row.windowed) return display.pid();
        return !row.feature.empty() && row.feature[0] == "--publish" && row.twinFeature.empty() ? broker.pid()
                                                                                                : -1;
    };
    const double limit = ExchangeLineMs(9600, 11) + visor::BASE_PAUSE_MS - 150;
    std::printf("Side by side: each row's feature and its plain twin (the program without windows) start\n");
    std::printf(
        "together, each on a plcsim of its own, 9600 bit/s, 50 ms pause, three panels, %d exchanges;\n",
        exchanges);
    std::printf("%d runs: the median and (min-max). %% core is user + system time of every thread of the\n",
                runs);
    std::printf("process over the exchanges' time; wake-ups are its context switches an exchange.\n\n");
    std::printf("%-37s %-22s %-8s %-17s %-17s %-13s %5s\n", "row", "figure (min-max)", "goal",
                "% core: it / twin", "wake-ups/exchange", "display/broker", "load");
    for (const Row& row : rows) {
        if (std::string(row.name).rfind(only, 0) != 0) continue;
        std::vector<double> key, a, b, wa, wb, side, load, rateA, rateB;
        for (int run = 0; run < runs; ++run) {
            std::vector<std::vector<std::string>> commands;
            std::optional<Simulator> floorSim;
            if (row.compare == Compare::Period) {
                floorSim.emplace(std::vector<std::string>{"--plc", "1@9600", "--line", "9600,e,8,2"});
                commands = {twin({}),
                            {"python3", BENCH_SOURCE_DIR "/serial_floor.py", floorSim->path(), "9600", "50",
                             "10", n, FloorRequestHex()}};
            } else {
                commands = {twin(row.feature), twin(row.twinFeature)};
            }
            const pid_t watched = watchedBy(row);
            const auto results = RunTogether(commands, {row.windowed ? windowEnv : plainEnv, plainEnv},
                                             watched, watched > 0 ? 0 : -1);
            load.push_back(LoadAverage());
            if (!results[0].ok || !results[1].ok) {
                std::fprintf(stderr, "%s: a twin gave no result\n", row.name);
                continue;
            }
            const Polling& it = results[0].r;
            const Polling& plain = results[1].r;
            if (row.compare == Compare::Ratio) key.push_back(it.cpuPerExchangeMs / plain.cpuPerExchangeMs);
            if (row.compare == Compare::Points) key.push_back(100 * (it.cpuShare - plain.cpuShare));
            if (row.compare == Compare::Messages) {
                rateA.push_back(1000.0 * static_cast<double>(results[0].messages) /
                                (it.exchanges * it.meanMs));
                rateB.push_back(1000.0 * static_cast<double>(results[1].messages) /
                                (plain.exchanges * plain.meanMs));
            }
            if (row.compare == Compare::Period) {
                key.push_back(it.meanMs / limit);
                side.push_back(plain.meanMs / limit);
            } else {
                side.push_back(100 * results[0].displayMsPerExchange / it.meanMs);
            }
            a.push_back(100 * it.cpuShare);
            b.push_back(100 * plain.cpuShare);
            wa.push_back(it.switchesPerExchange);
            wb.push_back(plain.switchesPerExchange);
        }
        const Spread k = SpreadOf(key), sa = SpreadOf(a), sb = SpreadOf(b), s = SpreadOf(side);
        char figure[64];
        std::snprintf(figure, sizeof figure,
                      row.compare == Compare::Points ? "%+.3f (%+.2f..%+.2f)" : "%.4f (%.3f-%.3f)", k.median,
                      k.low, k.high);
        if (row.compare == Compare::Messages)
            std::snprintf(figure, sizeof figure, "%.1f / %.1f msg/s", SpreadOf(rateA).median,
                          SpreadOf(rateB).median);
        char cores[32], wakes[32], other[32] = "";
        std::snprintf(cores, sizeof cores, "%.3f / %.3f", sa.median, sb.median);
        std::snprintf(wakes, sizeof wakes, "%.1f / %.1f", SpreadOf(wa).median, SpreadOf(wb).median);
        if (row.compare == Compare::Period)
            std::snprintf(other, sizeof other, "floor %.4f", s.median);
        else if (watchedBy(row) > 0)
            std::snprintf(other, sizeof other, "%.3f %% core", s.median);
        std::printf("%-37s %-22s %-8s %-17s %-17s %-13s %5.1f\n", row.name, figure, row.goal, cores, wakes,
                    other, SpreadOf(load).median);
        std::fflush(stdout);
    }

    if (only.empty()) {
        std::printf("\nstart-up, median of 5 (min-max)\n");
        std::vector<double> headless, windowed;
        for (int i = 0; i < 5; ++i) {
            headless.push_back(HeadlessStartMs(dir));
            windowed.push_back(WindowedStartMs(display.name()));
        }
        const Spread h = SpreadOf(headless), w = SpreadOf(windowed);
        std::printf("%-44s %8.1f ms (%.1f-%.1f)\n", "exec to the first request, --headless", h.median, h.low,
                    h.high);
        std::printf("%-44s %8.1f ms (%.1f-%.1f)\n", "exec to the main window mapped, Xvfb", w.median, w.low,
                    w.high);
    }
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    return 0;  // the display and the broker end with their owners
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--twin") {
        TwinOptions o;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            const bool more = i + 1 < argc;
            if (a == "--windowed") o.windowed = true;
            if (a == "--graph") o.graph = true;
            if (a == "--record") o.record = true;
            if (a == "--names") o.names = true;
            if (a == "--names48") o.names48 = true;
            if (a == "--by-exception" && more) o.byExceptionSeconds = std::atoi(argv[++i]);
            if (a == "--publish" && more) o.publishPort = std::atoi(argv[++i]);
            if (a == "--exchanges" && more) o.exchanges = std::max(1, std::atoi(argv[++i]));
        }
        return RunTwin(o, argc, argv);
    }
    if (option == "--table")
        return RunTable(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3,
                        argc > 3 ? std::max(10, std::atoi(argv[3])) : 200, argc > 4 ? argv[4] : "");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool quick = option == "--quick";
    const bool profile = option == "--profile";
    const int profileExchanges = profile && argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::string only = profile && argc > 3 ? argv[3] : "";
    if (option == "--startup") return RunStartup(argc, argv, start);

    const double startupMs = profile || option == "--memory" ? 0 : MedianStartupMs(quick ? 3 : 7);

    visor::ChooseEventDispatcher();
    visor::ChooseDisplayTransport();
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
        visor::Recording& recording = p.sinks.record.recording;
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
            p.windows->main.repaint();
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
        for (auto* picture : p.windows->graph.findChildren<visor::PictureBox*>()) picture->image();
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
    visor::PanelReading reading;
    reading.format.graphLinked = true;
    reading.values.fill(0);
    auto feed = [&] {
        graph.SampleDue();
        trend.panelShown(reading);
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
