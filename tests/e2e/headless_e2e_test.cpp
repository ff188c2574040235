// The program itself, `visor --headless`, as a service runs it: with no display to talk to and no
// platform named, against the simulated controller on a pseudo-terminal; it must read from the
// start, record every read, load no display library, and end on SIGTERM (and SIGINT, SIGHUP) with status
// 0. Also what it refuses, and that the executable does not name the display libraries at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "broker_process.h"
#include "csv_reader.h"
#include "files/settings_file.h"
#include "plcsim_process.h"
#include "record/record_csv.h"
#include "serial_lock.h"
#include "shared/app_settings.h"
#include "temp_dir.h"
#include "test_child.h"

namespace visor::test {
namespace {

// `visor` with `args`, in the test's environment without anything that leads to a display.
class VisorProcess {
public:
    explicit VisorProcess(std::vector<std::string> args)
        : child_(VISOR_PATH, std::move(args), {{}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}) {}

    pid_t pid() const { return child_.pid(); }

    // Waits until standard error holds `text`, at most `ms`.
    bool WaitForOutput(const std::string& text, int ms) {
        return child_.WaitForOutput(text, std::chrono::milliseconds(ms), true);
    }

    // Sends `signal` (none for 0) and waits up to 30 s for the end: the exit status, or -1 for an
    // end by a signal or no end at all.
    int End(int signal) {
        const int status = child_.End(signal, std::chrono::seconds(30));
        return status >= 128 ? -1 : status;
    }

    // What it wrote to standard error so far.
    std::string output() const { return child_.standardError(); }

private:
    TestChild child_;
};

// The shared libraries mapped into a running process, by file name.
std::vector<std::string> MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> names;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.rfind('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        const std::string name = line.substr(slash + 1);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

bool NamesDisplayLibrary(const std::string& name) {
    return name.find("Qt6Gui") != std::string::npos || name.find("Qt6Widgets") != std::string::npos ||
           name.find("libX11") != std::string::npos || name.find("libxcb") != std::string::npos ||
           name.find("libGL") != std::string::npos || name.find("visor-windows") != std::string::npos;
}

class HeadlessProgram : public ::testing::Test {
protected:
    void SetUp() override {
        directory = MakeTempDirectory("visor-headless-e2e-");
        ASSERT_FALSE(directory.empty());
        recordings = directory + "/registros";
        std::filesystem::create_directory(recordings);
        // Port 2 at 4800,e,8,2; the three panels on blocks 0, 1 and 2 of controller 1.
        AppSettings s = DefaultSettings(directory);
        for (int p = 0; p < PANEL_COUNT; ++p) s.panelBase[p] = static_cast<std::int16_t>(16 * p);
        const std::vector<std::uint8_t> bytes = EncodeSettings(s);
        std::ofstream(ini(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string ini() const { return directory + "/visor.ini"; }

    std::string directory;
    std::string recordings;
};

TEST_F(HeadlessProgram, ReadsWithoutADisplayAndEndsCleanlyOnASignal) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // --corrupt 1 makes the simulated controller say at its end how many replies it sent.
        Plcsim sim({"--corrupt", "1"});
        ASSERT_FALSE(sim.path().empty());
        const std::vector<std::uint8_t> iniBefore = [&] {
            std::ifstream in(ini(), std::ios::binary);
            return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        }();
        VisorProcess visor({"--headless", "--settings", ini(), "--record", recordings, "--com2", sim.path()});
        ASSERT_GT(visor.pid(), 0);
        ASSERT_TRUE(visor.WaitForOutput("leyendo por el puerto 2 (4800,e,8,2)\n", 10000)) << visor.output();
        // A second of reading: a few exchanges of each panel.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        std::vector<std::string> display;
        for (const std::string& name : MappedLibraries(visor.pid()))
            if (NamesDisplayLibrary(name)) display.push_back(name);
        EXPECT_EQ(display, std::vector<std::string>{});

        EXPECT_EQ(visor.End(signal), 0) << visor.output();
        // Nothing failed on the way, and it said it stopped.
        const std::string out = visor.output();
        EXPECT_NE(out.find("lectura detenida\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        // The port was closed at the end: a lock file left behind would make the next program
        // that opens the terminal take it as busy.
        EXPECT_EQ(SerialLockFile(sim.path()), "");
        // The service left the operator's settings as they were.
        std::ifstream in(ini(), std::ios::binary);
        EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), iniBefore);

        sim.Stop();
        const std::string said = sim.restOfOutput();
        long corrupted = 0, replies = 0;
        ASSERT_EQ(std::sscanf(said.c_str(), "corrupted %ld of %ld replies", &corrupted, &replies), 2) << said;
        // At 4800 bit/s an exchange takes about 290 ms: three panels read more than once each.
        EXPECT_GE(replies, 3);

        // Every reply the controller sent is a row of its panel's file, read back whole by a CSV
        // reader: the exchange on the line at the signal was finished and written before the end.
        long rows = 0, failed = 0;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(recordings))
            files.push_back(entry.path().string());
        ASSERT_EQ(files.size(), 3u);
        // Named by the time of their first row: panel 2 is read first.
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return a.substr(a.size() - 10) < b.substr(b.size() - 10);
        });
        for (int p = 0; p < PANEL_COUNT; ++p) {
            SCOPED_TRACE(files[p]);
            EXPECT_EQ(files[p].substr(files[p].size() - 11), "-panel" + std::to_string(p + 1) + ".csv");
            const CsvRead csv = ReadCsvWithPython(files[p]);
            ASSERT_TRUE(csv.ok) << csv.error;
            ASSERT_GE(csv.rows.size(), 2u);
            for (std::size_t r = 1; r < csv.rows.size(); ++r) {
                const std::vector<std::string>& row = csv.rows[r];
                ASSERT_GE(row.size(), 5u);
                EXPECT_EQ(row[3], std::to_string(16 * p));
                if (row[4] == "fallida") ++failed;
                EXPECT_EQ(row.size(), row[4] == "fallida" ? 5u : 21u);
            }
            rows += static_cast<long>(csv.rows.size()) - 1;
        }
        EXPECT_EQ(rows, replies);
        EXPECT_EQ(failed, corrupted);
        std::filesystem::remove_all(recordings);
        std::filesystem::create_directory(recordings);
    }
}

// kill -9 in the middle of a recording: every file holds whole lines that a CSV reader takes, and
// the next run records on without touching what the killed one wrote.
TEST_F(HeadlessProgram, AKilledRecordingLeavesWholeLinesAndTheNextRunGoesOn) {
    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    const auto readAll = [this] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(recordings)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    };
    std::map<std::string, std::string> killed;
    {
        VisorProcess visor({"--headless", "--settings", ini(), "--record", recordings, "--com2", sim.path()});
        ASSERT_GT(visor.pid(), 0);
        ASSERT_TRUE(visor.WaitForOutput("leyendo por el puerto 2 (4800,e,8,2)\n", 10000)) << visor.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        EXPECT_EQ(visor.End(SIGKILL), -1);
        killed = readAll();
    }
    ASSERT_EQ(killed.size(), 3u);
    for (const auto& [path, text] : killed) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(EndsWithWholeLine(text));
        const CsvRead csv = ReadCsvWithPython(path);
        ASSERT_TRUE(csv.ok) << csv.error;
        ASSERT_GE(csv.rows.size(), 2u);
        for (std::size_t r = 1; r < csv.rows.size(); ++r) EXPECT_EQ(csv.rows[r].size(), 21u) << r;
    }

    VisorProcess again({"--headless", "--settings", ini(), "--record", recordings, "--com2", sim.path()});
    ASSERT_TRUE(again.WaitForOutput("leyendo por el puerto 2 (4800,e,8,2)\n", 10000)) << again.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(again.End(SIGTERM), 0) << again.output();
    const auto after = readAll();
    long newRows = 0;
    for (const auto& [path, text] : after) {
        SCOPED_TRACE(path);
        const auto old = killed.find(path);
        // A file of the killed run is kept as it was, or continued after its last whole line.
        if (old != killed.end()) {
            EXPECT_EQ(text.substr(0, old->second.size()), old->second);
        }
        const CsvRead csv = ReadCsvWithPython(path);
        ASSERT_TRUE(csv.ok) << csv.error;
        for (const auto& row : csv.rows) newRows += row[0] != "Fecha y hora";
    }
    long oldRows = 0;
    for (const auto& entry : killed)
        oldRows += static_cast<long>(ReadCsvWithPython(entry.first).rows.size()) - 1;
    EXPECT_GT(newRows, oldRows);
}

// The gateway at the machine: publishing without a screen, and "offline" once it has ended.
TEST_F(HeadlessProgram, PublishesToABrokerUntilSigterm) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "visor/sin-pantalla/#");
    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    VisorProcess visor({"--headless", "--settings", ini(), "--com2", sim.path(), "--broker", broker.url(),
                        "--station", "sin-pantalla"});
    const auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return !subscriber.messagesOn("visor/sin-pantalla/panel1").empty(); }));
    EXPECT_EQ(visor.End(SIGTERM), 0) << visor.output();
    EXPECT_TRUE(waitFor([&] {
        const auto status = subscriber.messagesOn("visor/sin-pantalla/status");
        return !status.empty() && status.back().payload == "offline";
    })) << visor.output();
}

// With another first level, every topic the gateway publishes or listens to starts with it: the
// panels, the names, the health, the status and its last will, the writes and their answers.
TEST_F(HeadlessProgram, TheTopicPrefixStartsEveryTopic) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "#");
    ASSERT_TRUE(subscriber.subscribed());
    // Address 5 of panel 1 is MODO, written from the broker.
    std::string equ;
    for (int k = 0; k < 577; ++k) equ += (k == 5 ? "MODO " : "") + std::string("\r\n");
    std::ofstream(directory + "/planta.equ", std::ios::binary) << equ;
    std::ofstream(directory + "/visor-mqtt.json") << R"({"writable":[{"name":"MODO","max":200}]})";
    Plcsim sim({});
    ASSERT_FALSE(sim.path().empty());
    VisorProcess visor({"--headless", "--settings", ini(), "--com2", sim.path(), "--equ",
                        directory + "/planta.equ", "--broker", broker.url(), "--station", "L1",
                        "--topic-prefix", "planta1"});
    const auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return !subscriber.messagesOn("planta1/L1/equ/MODO").empty(); }))
        << visor.output();
    Sender sender(broker.port());
    sender.send("planta1/L1/equ/MODO/set", "7");
    EXPECT_TRUE(waitFor([&] { return !subscriber.messagesOn("planta1/L1/equ/MODO/set/result").empty(); }))
        << visor.output();
    EXPECT_EQ(visor.End(SIGTERM), 0) << visor.output();
    EXPECT_TRUE(waitFor([&] { return !subscriber.messagesOn("planta1/L1/status").empty(); }));
    const auto answers = subscriber.messagesOn("planta1/L1/equ/MODO/set/result");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(answers[0].payload.find("\"result\":\"written\""), std::string::npos) << answers[0].payload;
    for (const char* topic : {"planta1/L1/panel1", "planta1/L1/controller/1/health", "planta1/L1/status"})
        EXPECT_FALSE(subscriber.messagesOn(topic).empty()) << topic;
    for (const ReceivedMessage& m : subscriber.messages())
        EXPECT_EQ(m.topic.rfind("planta1/L1/", 0), 0u) << m.topic;
}

TEST_F(HeadlessProgram, BadOptionsAndMissingFilesEndWithStatusTwo) {
    // An EQU file that the panels take, but not the broker: MODO names two addresses.
    std::string shared;
    for (int k = 0; k < 577; ++k) shared += (k == 5 ? "MODO " : k == 37 ? "MODO" : "") + std::string("\r\n");
    std::ofstream(directory + "/repetido.equ", std::ios::binary) << shared;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--headless", "--recording", recordings}, "visor: opción desconocida: --recording\n"},
        {{"--headless", "--record"}, "visor: falta la carpeta después de --record\n"},
        {{"--record", recordings}, "visor: --record sólo vale con --headless\n"},
        {{"--headless", "--settings", directory + "/otro.ini"},
         "visor: no se encuentra la configuración " + directory +
             "/otro.ini: guárdela con el programa con ventanas o indique otra con --settings\n"},
        {{"--headless", "--settings", ini(), "--equ", directory + "/nada.equ"},
         "visor: no se puede leer " + directory + "/nada.equ: No existe el archivo o el directorio\n"},
        {{"--headless", "--settings", ini(), "--record", directory + "/nada"},
         "visor: no existe la carpeta " + directory + "/nada\n"},
        {{"--headless", "--settings", ini(), "--equ", directory + "/repetido.equ", "--broker",
          "mqtt://127.0.0.1:1"},
         "visor: " + directory +
             "/repetido.equ: el nombre MODO está en las direcciones 5 y 37. Un nombre se publica en su "
             "propio "
             "tema del broker y debe ser de una sola dirección: dé a cada dirección su propio nombre\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        VisorProcess visor(c.args);
        ASSERT_GT(visor.pid(), 0);
        EXPECT_EQ(visor.End(0), 2);
        EXPECT_EQ(visor.output().substr(0, c.message.size()), c.message);
    }
}

TEST(HeadlessExecutable, NamesNoDisplayLibrary) {
    FILE* readelf = ::popen(("readelf -d '" + std::string(VISOR_PATH) + "'").c_str(), "r");
    ASSERT_NE(readelf, nullptr);
    std::vector<std::string> needed;
    char line[512];
    while (std::fgets(line, sizeof line, readelf)) {
        const std::string text = line;
        if (text.find("(NEEDED)") == std::string::npos) continue;
        const auto open = text.find('['), close = text.find(']');
        needed.push_back(text.substr(open + 1, close - open - 1));
    }
    ASSERT_EQ(::pclose(readelf), 0);
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libQt6Core.so.6"), needed.end());
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libQt6SerialPort.so.6"), needed.end());
    for (const std::string& name : needed) EXPECT_FALSE(NamesDisplayLibrary(name)) << name;
}

}  // namespace
}  // namespace visor::test
