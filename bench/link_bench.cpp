// Measures, against the simulated controller on a pseudo-terminal, how long exchanges and
// acquisition slots really take compared with what the line and the link timer allow, and how
// much CPU the program burns while it waits.
//   link_bench [exchanges]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "link/frame_link.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the user during the run: a box becomes a line on standard error, a question
// returns the default it was given and a file dialog returns nothing, so no wait for input gets
// into the timings.
class StderrDesktop : public visor::Desktop {
public:
    void messageBox(const std::string& text, int, const std::string& title) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override { return ""; }
    visor::Answer questionBox(const std::string&, int, const std::string&, visor::Answer d) override {
        return d;
    }
    std::optional<std::string> openFileDialog(const visor::FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFileDialog(const visor::FileDialogRequest&) override { return {}; }
    visor::ScreenSize screenSize() const override { return {1920 * 15, 1080 * 15}; }
    void setBusyCursor(bool) override {}
    [[noreturn]] void terminate() override { std::_Exit(0); }
};

// Forwards to the real port and notes the moment of every request.
class RecordingPort : public visor::SerialPort {
public:
    // Holds only a reference, so the wrapped port must outlive this object.
    explicit RecordingPort(visor::SerialPort& inner) : inner_(inner) {}
    visor::PortStatus setPortNumber(int n) override { return inner_.setPortNumber(n); }
    visor::PortStatus setDtr(bool on) override { return inner_.setDtr(on); }
    visor::PortStatus setSettings(const std::string& t) override { return inner_.setSettings(t); }
    visor::PortStatus open() override { return inner_.open(); }
    visor::PortStatus close() override { return inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    visor::PortStatus discardInput() override { return inner_.discardInput(); }
    int bytesWaiting() const override { return inner_.bytesWaiting(); }
    visor::PortStatus readAll(std::vector<std::uint8_t>& out) override { return inner_.readAll(out); }
    visor::PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        // Called before the bytes are passed on, so the noted moment is the start of the request
        // and leaves out the time the write takes. An empty function is skipped.
        if (onWrite) onWrite();
        return inner_.write(bytes);
    }
    std::function<void()> onWrite;

private:
    visor::SerialPort& inner_;
};

// The simulated controller as a child process. The first line it prints is the path of its
// pseudo-terminal, and the destructor ends it.
struct Simulator {
    pid_t pid = -1;
    std::string path;
    bool start(const std::vector<std::string>& options) {
        int out[2];
        if (pipe(out) != 0) return false;
        pid = fork();
        // In the child, standard output becomes the pipe and the program is replaced by the
        // simulator. _exit is reached only if execv fails; it leaves without running the exit
        // handlers or flushing the output buffers copied from the parent.
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(PLCSIM_PATH)};
            for (const auto& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(PLCSIM_PATH, argv.data());
            _exit(127);
        }
        // The parent must give up its write end, or the loop below would never see the end of the
        // pipe if the child died before printing its path. The path then stays empty and start
        // returns false.
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') path += c;
        close(out[0]);
        return !path.empty();
    }
    ~Simulator() {
        // Only a real child is signalled: kill takes 0 and -1 as whole groups of processes.
        // Waiting afterwards keeps the ended child from staying behind as a zombie.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// User plus system time of this process alone; what the simulator uses is not in it.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// minMs starts far above any expected time so that the first add replaces it. At least one value
// must be added before print, which divides by the count.
struct Figures {
    double minMs = 1e9, maxMs = 0, sumMs = 0;
    int count = 0;
    void add(double ms) {
        minMs = std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
        sumMs += ms;
        ++count;
    }
};

// cpu and wall are both in seconds, while the figures and the expected time are in milliseconds.
void print(const char* what, const Figures& f, double expectedMs, double cpu, double wall) {
    std::printf(
        "%-34s n=%3d  expected %6.1f ms  min %6.1f  mean %6.1f  max %6.1f  (mean over %+5.1f ms)  CPU %4.1f "
        "%%\n",
        what, f.count, expectedMs, f.minMs, f.sumMs / f.count, f.maxMs, f.sumMs / f.count - expectedMs,
        100.0 * cpu / wall);
}

// Line time of a 20-byte frame at 4800 bit/s as the simulator counts it on a pseudo-terminal:
// start bit, 8 data bits, 2 stop bits (a pseudo-terminal carries no parity bit).
constexpr double FRAME_LINE_MS = 20 * 11 * 1000.0 / 4800;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 20;

    Simulator sim;
    if (!sim.start({"--plc", "1@4800"})) {
        std::fprintf(stderr, "could not start the simulated controller\n");
        return 1;
    }
    // Set before the port is numbered and opened, since port 1 is found through this variable.
    setenv("VISOR_COM1", sim.path.c_str(), 1);

    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    visor::QtSerialPort qtPort;
    RecordingPort port(qtPort);
    StderrDesktop desktop;
    visor::FrameLink link(port, events, desktop);
    port.setPortNumber(1);
    port.setSettings("4800,e,8,2");
    if (!port.open().ok()) {
        std::fprintf(stderr, "could not open %s\n", sim.path.c_str());
        return 1;
    }

    // Sends and receives the same read `exchanges` times and prints the figures beside the
    // expected time. The CPU and wall clocks run over the whole series, the figures over one
    // exchange each.
    auto measure = [&](const char* what, int id, double expectedMs) {
        Figures f;
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        for (int i = 0; i < exchanges; ++i) {
            // Cleared each time, so that nothing left by the previous exchange gets into the next
            // request.
            link.frame = {};
            link.frame.frameFormat = 1;
            link.frame.plcId = static_cast<std::int16_t>(id);
            link.frame.command = visor::CMD_READ_BLOCK;
            const auto t0 = Clock::now();
            link.SendFrame();
            link.ReceiveFrame();
            f.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        print(what, f, expectedMs, cpuSeconds() - cpu0, wall);
    };
    // The simulated controller answers after the request and the reply have crossed the line.
    measure("read, answered (line + 200 ms)", 1, 2 * FRAME_LINE_MS + visor::BASE_PAUSE_MS);
    // The simulator was started with controller 1 only, so a request to 9 gets no reply and the
    // exchange lasts as long as the timeout.
    measure("read, silent (300 ms timeout)", 9, visor::BASE_TIMEOUT_MS);

    // A whole acquisition loop over three panels: the time between consecutive requests is one
    // served slot.
    port.close();
    // Takes over the same recording port, which is why it was closed just before; the application
    // then selects port 1 itself.
    visor::VisorApp app(port, events, desktop, "/tmp/visor-bench");
    app.Start();
    app.link.port.SelectComPort(1);
    std::vector<Clock::time_point> requests;
    // Set only now, so the earlier exchanges are not noted. With 20 exchanges the 21st request
    // asks for the stop, since 21 moments are needed for 20 intervals.
    port.onWrite = [&] {
        requests.push_back(Clock::now());
        if (static_cast<int>(requests.size()) > exchanges) app.link.acquisition.RequestStop();
    };
    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    app.link.acquisition.RunAcquisition();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    Figures slotTimes;
    // Starts at 1 because an interval needs the request before it; with fewer than two requests
    // there is none.
    for (std::size_t i = 1; i < requests.size(); ++i)
        slotTimes.add(std::chrono::duration<double, std::milli>(requests[i] - requests[i - 1]).count());
    // One frame takes 20 * 11 * 1000 / 4800 = 45.8 ms, so request and reply take 91.7 ms and with
    // the pause of 200 ms a slot should last 291.7 ms.
    print("acquisition slot (line + 200 ms)", slotTimes, 2 * FRAME_LINE_MS + visor::BASE_PAUSE_MS,
          cpuSeconds() - cpu0, wall);
    return 0;
}
