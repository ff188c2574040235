// The program without windows on the simulated clock: the time on its lines, what it refuses to
// start with (and that it then leaves the port alone), a run that reads until it is stopped and
// ends with the recording and the port closed, and a device that is not there at the start.
#include "program/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "csv_reader.h"
#include "files/settings_file.h"

namespace visor::test {
namespace {

TEST(HeadlessTime, EachLineStartsWithTheTimeAndStaysOneLine) {
    FakeEventLoop loop;
    std::vector<std::string> out;
    std::vector<long long> askedAt;
    TimedLines lines(
        loop, [&out](const std::string& l) { out.push_back(l); },
        [&askedAt](long long ms) {
            askedAt.push_back(ms);
            return 60;
        });
    loop.runUntil(1500);
    lines.Write("El puerto 2 está ocupado o no existe.");
    lines.Write("Visor\nsin\r\nventanas");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "2026-12-22T13:00:01.500+01:00 El puerto 2 está ocupado o no existe.");
    EXPECT_EQ(out[1], "2026-12-22T13:00:01.500+01:00 Visor sin  ventanas");
    // The offset is the one in force at the line's own time.
    EXPECT_EQ(askedAt, (std::vector<long long>{loop.wallClockMs(), loop.wallClockMs()}));
}

// A VisorApp over the fakes with the desktop and the lines of a run without windows.
class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        port.responder = [this](const std::vector<std::uint8_t>& r) { return controller.answer(r); };
        std::filesystem::create_directory(recordings);
    }
    ~HeadlessTest() override { std::filesystem::remove_all(directory); }

    std::string iniPath() const { return directory + "/visor.ini"; }
    void writeFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void writeIni(const AppSettings& s) const {
        const std::vector<std::uint8_t> bytes = EncodeSettings(s);
        writeFile(iniPath(), std::string(bytes.begin(), bytes.end()));
    }
    // Port 2 at 4800,e,8,2, panel 1 at block 2 of controller 1, the others switched off.
    AppSettings onePanel() const {
        AppSettings s = DefaultSettings(directory);
        s.comPort = 2;
        s.panelBase[0] = 32;
        s.panelEnabled[1] = 0;
        s.panelEnabled[2] = 0;
        return s;
    }
    std::string equFile(int lineCount) const {
        std::string text;
        for (int k = 0; k < lineCount; ++k) text += (k == 33 ? "MOTOR" : "N" + std::to_string(k)) + "\r\n";
        const std::string path = directory + "/planta.equ";
        writeFile(path, text);
        return path;
    }
    std::vector<std::string> textsOf(const std::vector<std::string>& timed) const {
        std::vector<std::string> texts;
        for (const std::string& l : timed) texts.push_back(l.substr(l.find(' ') + 1));
        return texts;
    }

    FakeEventLoop loop;
    FakeSerialPort port{loop};
    ControllerModel controller;
    std::vector<std::string> out;
    TimedLines lines{loop, [this](const std::string& l) { out.push_back(l); }, [](long long) { return 0; }};
    HeadlessDesktop desktop{lines};
    std::string directory = MakeTempDirectory("visor-headless-");
    VisorApp app{port, loop, desktop, directory, iniPath()};
    FakeBrokerClient brokerClient;
    ProgramSinks sinks{app, loop, desktop, brokerClient};
    std::string recordings = directory + "/registros";
};

TEST_F(HeadlessTest, WhatItRefusesToStartWith) {
    struct Case {
        const char* what;
        std::function<HeadlessOptions()> setUp;
        std::string error;
    };
    const std::string dir = directory;
    const Case cases[] = {
        {"no settings file", [] { return HeadlessOptions{}; },
         "no se encuentra la configuración " + dir +
             "/visor.ini: guárdela con el programa con ventanas o indique otra con --settings"},
        {"damaged settings file",
         [this] {
             writeFile(iniPath(), "not a settings record");
             return HeadlessOptions{};
         },
         dir + "/visor.ini está dañado"},
        {"settings file that is a folder",
         [this] {
             std::filesystem::create_directory(iniPath());
             return HeadlessOptions{};
         },
         "no se puede leer " + dir + "/visor.ini: Es un directorio"},
        {"missing EQU file",
         [this] {
             writeIni(onePanel());
             return HeadlessOptions{"", directory + "/nada.equ"};
         },
         "no se puede leer " + dir + "/nada.equ: No existe el archivo o el directorio"},
        {"short EQU file",
         [this] {
             writeIni(onePanel());
             return HeadlessOptions{"", equFile(100)};
         },
         dir + "/planta.equ tiene 100 líneas; un archivo EQU tiene 577"},
        {"missing recording folder",
         [this] {
             writeIni(onePanel());
             return HeadlessOptions{directory + "/nada", ""};
         },
         "no existe la carpeta " + dir + "/nada"},
        {"recording folder that is a file",
         [this] {
             writeIni(onePanel());
             return HeadlessOptions{iniPath(), ""};
         },
         dir + "/visor.ini no es una carpeta"},
        {"recording's side file too large to be one",
         [this] {
             writeIni(onePanel());
             std::filesystem::create_directories(recordings);
             writeFile(directory + "/visor-record.ini", "max_file_mb=5\r\n" + std::string(300 * 1024, '#'));
             return HeadlessOptions{recordings, ""};
         },
         dir + "/visor-record.ini: el archivo es demasiado grande (más de 256 KB); no es un archivo de la "
               "grabación"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(iniPath());
        HeadlessRun run(app, sinks, lines);
        EXPECT_EQ(run.Prepare(c.setUp()), c.error);
        // Nothing was opened, nothing recorded, nothing said but the error the caller prints.
        EXPECT_EQ(port.calls, std::vector<std::string>{});
        EXPECT_FALSE(sinks.record.recording.status().running);
        EXPECT_EQ(out, std::vector<std::string>{});
    }
}

// Nobody is there to press "Iniciar" again: a recording whose folder went away is tried again
// once a minute, one line each time it cannot, one line when it records again.
TEST_F(HeadlessTest, ARecordingStoppedByItselfIsTriedAgainOnceAMinute) {
    writeIni(onePanel());
    HeadlessRun run(app, sinks, lines);
    ASSERT_EQ(run.Prepare({recordings, ""}), "");
    loop.schedule(2000, [&] { std::filesystem::remove_all(recordings); });
    loop.schedule(100000, [&] { std::filesystem::create_directory(recordings); });
    loop.schedule(200000, [&] { run.Stop(); });
    run.Run();
    std::vector<std::string> said;
    std::vector<long long> at;
    for (const std::string& line : out) {
        if (line.find("grabación") == std::string::npos) continue;
        said.push_back(line.substr(line.find(' ') + 1));
        // "2026-12-22T12:01:03.123+00:00": the seconds since noon.
        at.push_back(std::stoll(line.substr(14, 2)) * 60000 + std::stoll(line.substr(17, 2)) * 1000 +
                     std::stoll(line.substr(20, 3)));
    }
    ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(out);
    EXPECT_EQ(said[0],
              "La carpeta " + recordings + " ya no está: la grabación se detuvo. Se reintenta cada minuto.");
    EXPECT_EQ(said[1], "la grabación sigue detenida: La carpeta " + recordings +
                           " no existe. Se reintenta en un minuto.");
    EXPECT_EQ(said[2].rfind("la grabación sigue en " + recordings + " (visor-20261222-", 0), 0u) << said[2];
    EXPECT_EQ(at[1] - at[0], 60000);
    EXPECT_GE(at[2] - at[0], 120000);
    EXPECT_LT(at[2] - at[0], 121000);
    // The new file holds the reads since.
    sinks.record.writer.drain();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(recordings))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(HeadlessTest, ReadsFromTheStartUntilStoppedThenClosesTheRecordingAndThePort) {
    writeIni(onePanel());
    controller.blocks[1 * 256 + 2] = {7, 6, 5, 4, 3, 2, 1, 0, 9, 9, 9, 9, 9, 9, 9, 42};
    HeadlessRun run(app, sinks, lines);
    ASSERT_EQ(run.Prepare({recordings, equFile(577)}), "");
    // The settings file was read as the windowed program reads it, and the names loaded.
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber, 2);
    EXPECT_EQ(port.settingsText, "4800,e,8,2");
    EXPECT_EQ(app.mainForm.controls.panels[0].txtDireccion.text, "32");
    EXPECT_EQ(app.mainForm.controls.panels[0].grDatos.at(2, 4), "MOTOR");
    EXPECT_TRUE(sinks.record.recording.status().running);

    // SIGTERM in the middle of an exchange: that exchange ends with its pause, and its reply is
    // in panelData before the loop stops.
    long long stopAt = 0;
    loop.schedule(1010, [&] {
        stopAt = loop.nowMs();
        run.Stop();
    });
    run.Run();
    EXPECT_EQ(stopAt, 1010);
    ASSERT_FALSE(port.sent.empty());
    const long long lastSent = port.sent.back().atMs;
    EXPECT_LE(lastSent, 1010);
    // The exchange then on the line (reply after 40 ms, pause of 200 ms) was finished.
    EXPECT_GE(loop.nowMs(), lastSent + 240);
    EXPECT_LT(loop.nowMs(), 1010 + 240);
    EXPECT_EQ(app.panelData[0][15], 42);
    EXPECT_FALSE(app.link.acquisition.state().running);
    EXPECT_FALSE(sinks.record.recording.status().running);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.calls.back(), "close");
    EXPECT_EQ(textsOf(out),
              (std::vector<std::string>{"grabando en " + recordings + " (archivos de hasta 100 MB)",
                                        "leyendo por el puerto 2 (4800,e,8,2)", "lectura detenida"}));
    // One file for the one panel read, a row for every read up to the last, as the panel shows
    // it, the addresses named by the EQU file.
    sinks.record.writer.drain();  // what the writer thread still had queued
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(recordings))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 11), "-panel1.csv");
#if !defined(_WIN32)  // Python reads the file back where the tests have it
    const CsvRead csv = ReadCsvWithPython(recordings + "/" + files[0]);
    ASSERT_TRUE(csv.ok) << csv.error;
    ASSERT_EQ(csv.rows.size(), 1 + port.sent.size());
    EXPECT_NE(csv.rows[0][6].find("MOTOR"), std::string::npos) << csv.rows[0][6];
    const std::vector<std::string>& last = csv.rows.back();
    ASSERT_EQ(last.size(), 21u);
    EXPECT_EQ(last[3], "32");
    EXPECT_EQ(last[4], "válida");
    EXPECT_EQ(last[5], "7");
    EXPECT_EQ(last[20], "42");
#endif
    // Every request was for panel 1's block: the panels switched off cost nothing.
    for (const SentFrame& f : port.sent) EXPECT_EQ(f.bytes[2], 2);
}

TEST_F(HeadlessTest, AStopBeforeTheRunEndsItBeforeAnythingIsSent) {
    writeIni(onePanel());
    HeadlessRun run(app, sinks, lines);
    ASSERT_EQ(run.Prepare({recordings, ""}), "");
    run.Stop();
    run.Run();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_FALSE(sinks.record.recording.status().running);
    EXPECT_TRUE(std::filesystem::is_empty(recordings));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(HeadlessTest, ADeviceMissingAtTheStartIsReadOnceItIsThere) {
    writeIni(onePanel());
    port.missingPorts = {2};
    HeadlessRun run(app, sinks, lines);
    ASSERT_EQ(run.Prepare({}), "");
    EXPECT_FALSE(port.isOpen());
    // The device comes at 2 s; reading goes on by itself, and the run ends at 4 s.
    loop.schedule(2000, [&] { port.missingPorts.clear(); });
    loop.schedule(4000, [&] { run.Stop(); });
    run.Run();
    const std::vector<std::string> texts = textsOf(out);
    ASSERT_GE(texts.size(), 5u);
    // The failure is said once, at the start, with the time; the tries after it are quiet.
    EXPECT_EQ(out[0], "2026-12-22T12:00:00.000+00:00 El puerto 2 está ocupado o no existe.");
    EXPECT_EQ(texts[1].rfind("Error Nº8005 en módulo CommInt: ", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "leyendo por el puerto 2 (4800,e,8,2)");
    EXPECT_EQ(texts[3], "el puerto 2 está abierto");
    EXPECT_EQ(texts[4], "lectura detenida");
    EXPECT_EQ(texts.size(), 5u);
    // Each turn without a device waits out the reply's timeout of 300 ms: the turn of 2100 ms
    // finds the device, the next one reads.
    EXPECT_EQ(out[3], "2026-12-22T12:00:02.400+00:00 el puerto 2 está abierto");
    ASSERT_FALSE(port.sent.empty());
    EXPECT_EQ(port.sent.front().atMs, 2400);
    EXPECT_FALSE(port.isOpen());
}

// A USB adapter pulled out during the run and plugged in again: the loss is said once, with its
// time, the reads in between are recorded as failed, and reading and recording go on by
// themselves once the device is back.
TEST_F(HeadlessTest, ADeviceThatVanishesIsSaidOnceAndReadAgainWhenItReturns) {
    writeIni(onePanel());
    HeadlessRun run(app, sinks, lines);
    ASSERT_EQ(run.Prepare({recordings, ""}), "");
    ASSERT_TRUE(port.isOpen());
    loop.schedule(1000, [&] {
        port.missingPorts = {2};
        port.writeFailure = {ERR_PORT_UNAVAILABLE, "Device unavailable"};
    });
    loop.schedule(3000, [&] {
        port.missingPorts.clear();
        port.writeFailure = {};
    });
    loop.schedule(5000, [&] { run.Stop(); });
    run.Run();

    const std::vector<std::string> texts = textsOf(out);
    ASSERT_EQ(texts.size(), 6u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[1], "leyendo por el puerto 2 (4800,e,8,2)");
    EXPECT_EQ(texts[2], "El puerto 2 está ocupado o no existe.");
    EXPECT_EQ(texts[3].rfind("Error Nº8005 en módulo CommInt: ", 0), 0u) << texts[3];
    EXPECT_EQ(texts[4], "el puerto 2 está abierto");
    EXPECT_EQ(texts[5], "lectura detenida");
    // Reads before the loss, failed ones while it lasted, good ones after it.
    ASSERT_FALSE(port.sent.empty());
    EXPECT_GE(port.sent.back().atMs, 3000);
    sinks.record.writer.drain();  // what the writer thread still had queued
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(recordings))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    const CsvRead csv = ReadCsvWithPython(recordings + "/" + files[0]);
    ASSERT_TRUE(csv.ok) << csv.error;
    std::string outcomes;
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const char outcome = csv.rows[r][4] == "válida" ? 'v' : 'f';
        if (outcomes.empty() || outcomes.back() != outcome) outcomes += outcome;
    }
    EXPECT_EQ(outcomes, "vfv");
}

}  // namespace
}  // namespace visor::test
