// A plant on one machine: N gateways, each a process of its own reading its own simulated
// controller on a pseudo-terminal at 9600 bit/s with the shortest pause (three panels), all
// publishing to one Mosquitto broker, and one subscriber on that broker. Prints the messages per
// second, the latency from the reply (the time in each message) to the subscriber, median and
// 99th percentile, the messages lost (panel reads the subscriber never saw) and the CPU per gateway.
//   broker_scale [--gateways N] [--seconds S] [--headless VISOR]   (20 and 180 by default)
// With --headless each gateway is the program itself, `VISOR --headless --settings FILE --com1
// DEVICE --broker URL --station NAME`, with a visor.ini of its own, and its panel reads are counted
// from its simulator's log of the replies it sent. Without it a gateway is this program run as
// broker_scale --gateway DEVICE PORT STATION: the same core, serial port, event loop and broker
// client, which counts its own reads.
#include <fcntl.h>
#include <mosquitto.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/broker_process.h"
#include "../tests/e2e/plcsim_process.h"
#include "app/visor_app.h"
#include "fake_desktop.h"
#include "files/settings_file.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "program/program_sinks.h"
#include "temp_dir.h"

namespace {

std::atomic<bool> stopRequested{false};

long long WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "2026-12-24T15:30:00.125Z" -> ms since 1970.
long long ParseIsoMs(const std::string& t) {
    std::tm tm{};
    tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(t.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(t.substr(8, 2));
    tm.tm_hour = std::stoi(t.substr(11, 2));
    tm.tm_min = std::stoi(t.substr(14, 2));
    tm.tm_sec = std::stoi(t.substr(17, 2));
    return static_cast<long long>(timegm(&tm)) * 1000 + std::stoi(t.substr(20, 3));
}

int Gateway(const std::string& device, int brokerPort, const std::string& station) {
    int argc = 1;
    char name[] = "gateway";
    char* argv[] = {name, nullptr};
    QCoreApplication qt(argc, argv);
    signal(SIGTERM, [](int) { stopRequested = true; });
    setenv("VISOR_COM1", device.c_str(), 1);
    const std::string directory = visor::test::MakeTempDirectory("visor-gateway-");
    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    visor::QtSerialPort port;
    visor::test::FakeDesktop desktop;
    visor::VisorApp app(port, events, desktop, directory);
    app.Start();
    for (int p = 0; p < 3; ++p) {
        app.settings.panelStation[p] = 1;
        app.mainForm.addressing.SetAddressText(p, std::to_string(16 * (p + 2)));
    }
    visor::LinkSettings& line = app.link.frames.settings;
    line.baudRate = 9600;
    line.parity = "e";
    line.dataBits = 8;
    line.stopBits = 2;
    line.delayExtraMs = -150;  // the shortest pause, 50 ms
    app.link.port.SelectComPort(1);
    long long reads = 0;
    const visor::Connection counted =
        app.link.acquisition.sourceReceived.connect([&reads](int source) { reads += source < 3 ? 1 : 0; });

    visor::MosquittoClient client([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    visor::ProgramSinks sinks(app, events, desktop, client);
    visor::Publisher& publisher = sinks.publish.publisher;
    visor::PublishOptions options;
    options.address = {"127.0.0.1", brokerPort, false};
    options.station = station;
    publisher.Start(options);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopRequested) app.link.acquisition.RequestStop();
    });
    watch.start(50);
    app.link.acquisition.RunAcquisition();
    publisher.FinishDelivering(10000);
    std::printf("%lld %zu %lld\n", reads, publisher.waiting(), publisher.dropped());
    std::fflush(stdout);
    std::filesystem::remove_all(directory);
    return 0;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
    double cpuSeconds = 0;
    long long reads = 0;
    pid_t simPid = -1;
    std::string simLog;
};

pid_t Spawn(std::vector<std::string> args, int stdoutFd, const std::string& stderrPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A simulator whose log of requests goes to `logPath`; the first line of its output is its device.
pid_t StartLoggingSimulator(const std::string& logPath, std::string& device) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid =
        Spawn({PLCSIM_PATH, "--plc", "1@9600", "--line", "9600,e,8,2", "--verbose"}, out[1], logPath);
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') device += c;
    ::close(out[0]);
    return pid;
}

// The replies to the panels' reads (blocks 2, 3 and 4) in a simulator's log.
long long RepliesInLog(const std::string& path) {
    std::ifstream in(path);
    long long count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("reply in") != std::string::npos &&
            (line.find(" block 2 ") != std::string::npos || line.find(" block 3 ") != std::string::npos ||
             line.find(" block 4 ") != std::string::npos))
            ++count;
    return count;
}

// The gateway's visor.ini: port 1 at 9600 bit/s with the 50 ms pause, its panels at 32, 48, 64.
bool WriteGatewaySettings(const std::string& path) {
    visor::AppSettings s = visor::DefaultSettings(std::filesystem::path(path).parent_path().string());
    s.comPort = 1;
    s.baudRate = 9600;
    s.delayExtraMs = -150;
    for (int p = 0; p < visor::PANEL_COUNT; ++p) {
        s.panelStation[p] = 1;
        s.panelBase[p] = static_cast<std::int16_t>(16 * (p + 2));
    }
    std::string error;
    return visor::WriteRecordReplacing(path, visor::EncodeSettings(s), error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--gateway")
        return Gateway(argv[2], std::stoi(argv[3]), argv[4]);
    int gateways = 20, seconds = 180;
    std::string headless;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--gateways") gateways = std::stoi(argv[i + 1]);
        if (std::string(argv[i]) == "--seconds") seconds = std::stoi(argv[i + 1]);
        if (std::string(argv[i]) == "--headless") headless = argv[i + 1];
    }
    const std::string directory = visor::test::MakeTempDirectory("visor-scale-");
    visor::test::MosquittoBroker broker(directory);
    if (!broker.Start()) {
        std::fprintf(stderr, "broker_scale: mosquitto did not start\n");
        return 1;
    }

    // The subscriber: every panel message, its latency and its station, panel and time.
    std::mutex mutex;
    std::vector<long long> latencies;
    std::set<std::string> unique;  // topic + time: a message the broker got twice counts once
    long long received = 0;
    struct Seen {
        std::mutex* mutex;
        std::vector<long long>* latencies;
        std::set<std::string>* unique;
        long long* received;
    } seen{&mutex, &latencies, &unique, &received};
    mosquitto_lib_init();
    mosquitto* sub = mosquitto_new(nullptr, true, &seen);
    mosquitto_message_callback_set(sub, [](mosquitto*, void* object, const mosquitto_message* m) {
        const long long now = WallMs();
        auto& s = *static_cast<Seen*>(object);
        const std::string payload(static_cast<const char*>(m->payload),
                                  static_cast<std::size_t>(m->payloadlen));
        const auto at = payload.find("\"time\":\"");
        if (at == std::string::npos) return;
        const std::string time = payload.substr(at + 8, 24);
        std::lock_guard<std::mutex> lock(*s.mutex);
        s.latencies->push_back(now - ParseIsoMs(time));
        s.unique->insert(std::string(m->topic) + " " + time);
        ++*s.received;
    });
    mosquitto_connect(sub, "127.0.0.1", broker.port(), 30);
    mosquitto_subscribe(sub, nullptr, "visor/+/+", 1);
    mosquitto_loop_start(sub);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<std::unique_ptr<visor::test::Plcsim>> sims;
    std::vector<Child> children(static_cast<std::size_t>(gateways));
    for (int g = 0; g < gateways && !headless.empty(); ++g) {
        Child& c = children[g];
        const std::string own = directory + "/gw" + std::to_string(g + 1);
        std::filesystem::create_directories(own);
        c.simLog = own + "/plcsim.log";
        std::string device;
        c.simPid = StartLoggingSimulator(c.simLog, device);
        if (device.empty() || !WriteGatewaySettings(own + "/visor.ini")) return 1;
        c.pid = Spawn({headless, "--headless", "--settings", own + "/visor.ini", "--com1", device, "--broker",
                       broker.url(), "--station", "gw" + std::to_string(g + 1)},
                      -1, own + "/visor.log");
    }
    for (int g = 0; g < gateways && headless.empty(); ++g) {
        sims.push_back(std::make_unique<visor::test::Plcsim>(
            std::vector<std::string>{"--plc", "1@9600", "--line", "9600,e,8,2"}));
        int out[2];
        if (::pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{argv[0], "--gateway", sims.back()->path(),
                                      std::to_string(broker.port()), "gw" + std::to_string(g + 1)};
        std::vector<char*> cargs;
        for (auto& a : args) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn(&children[g].pid, argv[0], &actions, nullptr, cargs.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        children[g].out = out[0];
    }
    const long long start = WallMs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    long long receivedAtEnd = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        receivedAtEnd = received;
    }
    const double elapsed = (WallMs() - start) / 1000.0;
    for (auto& c : children) ::kill(c.pid, SIGTERM);
    long long reads = 0, leftInQueues = 0, dropped = 0;
    for (auto& c : children) {
        int status = 0;
        rusage usage{};
        wait4(c.pid, &status, 0, &usage);
        c.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (c.out < 0) {
            // The program: its reads are the replies its simulator sent.
            ::kill(c.simPid, SIGTERM);
            ::waitpid(c.simPid, &status, 0);
            reads += RepliesInLog(c.simLog);
            continue;
        }
        char buffer[128] = {};
        const ssize_t n = ::read(c.out, buffer, sizeof buffer - 1);
        long long r = 0, left = 0, d = 0;
        if (n > 0) std::sscanf(buffer, "%lld %lld %lld", &r, &left, &d);
        reads += r;
        leftInQueues += left;
        dropped += d;
        ::close(c.out);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    mosquitto_loop_stop(sub, true);
    std::lock_guard<std::mutex> lock(mutex);
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        return latencies.empty() ? 0LL : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
    };
    double cpu = 0, worstCpu = 0;
    for (const auto& c : children) {
        cpu += c.cpuSeconds;
        worstCpu = std::max(worstCpu, c.cpuSeconds);
    }
    const long long lost = reads - static_cast<long long>(unique.size());
    std::printf("gateways %d (%s), %.0f s, 9600 bit/s, pause 50 ms, three panels each, QoS 1\n", gateways,
                headless.empty() ? "in this program" : "visor --headless", elapsed);
    std::printf("panel reads %lld, messages received %lld (%lld distinct), %.1f messages/s\n", reads,
                received, static_cast<long long>(unique.size()), receivedAtEnd / elapsed);
    std::printf("latency reply -> subscriber: median %lld ms, 99th percentile %lld ms, worst %lld ms\n",
                percentile(0.5), percentile(0.99), latencies.empty() ? 0LL : latencies.back());
    std::printf("lost %lld (dropped from queues %lld, left in queues %lld)\n", lost, dropped, leftInQueues);
    std::printf("CPU per gateway: mean %.2f %% of a core, worst %.2f %%\n", 100.0 * cpu / gateways / elapsed,
                100.0 * worstCpu / elapsed);
    std::filesystem::remove_all(directory);
    return lost == 0 ? 0 : 1;
}
