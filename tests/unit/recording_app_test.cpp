// The recording inside the whole program on the simulated clock: started from its window, fed by
// the acquisition (every read of the enabled panels, good or failed), its settings in a file of
// their own, its sign on the main window, and what the operator is told when it stops by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "csv_reader.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class RecordingApp : public AppFixture {
protected:
    RecordingApp() {
        app.Start();
        port.open();
        for (int p = 0; p < 3; ++p) {
            app.settings.panelStation[p] = static_cast<std::int16_t>(p + 1);
            app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
            controller.blocks[(p + 1) * 256 + p].fill(static_cast<std::uint8_t>(0x10 * (p + 1)));
        }
        folder = directory + "/registros";
        fs::create_directory(folder);
    }
    void runUntil(long long stopAtMs) {
        loop.schedule(stopAtMs, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    }
    void startRecording() {
        app.ShowRecording();
        window().FolderChanged(folder + "/");
        window().LimitChanged("20");
        window().Iniciar();
        ASSERT_TRUE(sinks.record.recording.status().running) << sinks.record.recording.status().failure;
    }
    RecordForm& window() { return sinks.record.form; }
    // The files as the writer thread left them once it wrote everything queued.
    std::vector<std::string> files() {
        sinks.record.writer.drain();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
};

TEST_F(RecordingApp, EveryReadOfTheEnabledPanelsIsALineOfItsPanelsFile) {
    controller.silent[3] = true;  // panel 3 never answers
    app.mainForm.SetPanelEnabled(0, false);
    startRecording();
    runUntil(10 * 240);
    window().Detener();

    // Named by the time in UTC and the line: only their shape is fixed here.
    ASSERT_EQ(files().size(), 2u);
    EXPECT_EQ(files()[0].substr(0, 6) + files()[0].substr(21), "visor-Z-COM2-panel2.csv");
    EXPECT_EQ(files()[1].substr(0, 6) + files()[1].substr(21), "visor-Z-COM2-panel3.csv");
    const CsvRead two = ReadCsvWithPython(folder + "/" + files()[0]);
    const CsvRead three = ReadCsvWithPython(folder + "/" + files()[1]);
    ASSERT_TRUE(two.ok && three.ok) << two.error << three.error;
    ASSERT_GE(two.rows.size(), 3u);
    for (std::size_t r = 1; r < two.rows.size(); ++r) {
        EXPECT_EQ(two.rows[r][4], "válida");
        EXPECT_EQ(two.rows[r][5], "32");
    }
    ASSERT_GE(three.rows.size(), 3u);
    for (std::size_t r = 1; r < three.rows.size(); ++r) EXPECT_EQ(three.rows[r][4], "fallida");
    EXPECT_EQ(sinks.record.recording.status().rows,
              static_cast<long long>(two.rows.size() + three.rows.size() - 2));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(RecordingApp, TheWindowKeepsItsSettingsBesideVisorIniAndShowsWhatItDoes) {
    const std::string settingsFile = directory + "/visor-record.ini";
    startRecording();
    EXPECT_EQ(ReadText(settingsFile), "folder=" + folder + "\r\nmax_file_mb=20\r\n");
    EXPECT_EQ(window().controls.txtCarpeta.text, folder);
    EXPECT_FALSE(window().controls.txtCarpeta.enabled);
    EXPECT_FALSE(window().controls.cmdIniciar.enabled);
    EXPECT_TRUE(window().controls.cmdDetener.enabled);
    EXPECT_TRUE(window().sign.visible);
    EXPECT_EQ(window().sign.text, "Grabando · 0 filas");

    // A panel's first line opens its file, shown at once; the count follows at each sync, once
    // a second. Reads of panels 2, 3, 1, 2, ... end at 40, 280, 520, ... ms; the first sync
    // comes at 1040 ms.
    runUntil(300);
    std::string file = sinks.record.recording.status().fileName;
    EXPECT_EQ(file.substr(file.size() - 11), "-panel3.csv");
    EXPECT_EQ(window().sign.text, file + " · 2 filas");
    runUntil(1100);
    file = sinks.record.recording.status().fileName;
    EXPECT_EQ(file.substr(file.size() - 11), "-panel1.csv");
    EXPECT_EQ(sinks.record.recording.status().rows, 5);
    EXPECT_EQ(window().sign.text, file + " · 5 filas");
    EXPECT_EQ(window().controls.lbEstado.caption, "Grabando: " + file + ", 5 filas.");

    window().Detener();
    EXPECT_FALSE(window().sign.visible);
    EXPECT_EQ(window().controls.lbEstado.caption, "Detenida.");
    EXPECT_TRUE(window().controls.cmdIniciar.enabled);
    // The next opening shows what was kept; visor.ini knows nothing of it.
    window().Close();
    window().FolderChanged("otra");
    app.ShowRecording();
    EXPECT_EQ(window().controls.txtCarpeta.text, folder);
    EXPECT_EQ(window().controls.txtLimite.text, "20");
    app.SaveSettings();
    EXPECT_EQ(ReadText(directory + "/visor.ini").find("registros"), std::string::npos);
}

// Something that is not the window's small file (a log, a dump) took its name: it is not read
// whole, the window says so and starts from its defaults, and the file is not written over.
TEST_F(RecordingApp, ASideFileTooLargeToBeOneIsSaidAndKept) {
    const std::string settingsFile = directory + "/visor-record.ini";
    const std::string large = "folder=/elsewhere\r\n" + std::string(300 * 1024, '#');
    WriteText(settingsFile, large);
    app.ShowRecording();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              settingsFile +
                  ": el archivo es demasiado grande (más de 256 KB); no es un archivo "
                  "de la grabación");
    EXPECT_EQ(desktop.messages[0].title, "Grabar registro");
    EXPECT_EQ(window().controls.txtCarpeta.text, "");
    EXPECT_EQ(window().controls.txtLimite.text, "100");
    window().FolderChanged(folder);
    window().Iniciar();
    EXPECT_TRUE(sinks.record.recording.status().running);
    EXPECT_EQ(ReadText(settingsFile), large);
}

TEST_F(RecordingApp, TheFolderCanBePickedInTheDesktopsDialog) {
    app.ShowRecording();
    window().FolderChanged("/tmp");
    desktop.folderAnswers = {folder, std::nullopt};
    window().Elegir();
    EXPECT_EQ(window().controls.txtCarpeta.text, folder);
    window().Elegir();  // cancelled: the folder stays
    EXPECT_EQ(window().controls.txtCarpeta.text, folder);
    ASSERT_EQ(desktop.folderDialogs.size(), 2u);
    EXPECT_EQ(desktop.folderDialogs[0],
              (std::pair<std::string, std::string>{"Carpeta del registro", "/tmp"}));
    EXPECT_EQ(desktop.folderDialogs[1].second, folder);
    window().Iniciar();
    EXPECT_FALSE(window().controls.cmdElegir.enabled);  // not while recording
}

TEST_F(RecordingApp, WhatCannotStartIsSaidInABox) {
    const struct {
        const char* folder;
        const char* limit;
        std::string message;
    } cases[] = {
        {"", "100", "Elija la carpeta donde grabar el registro."},
        {"/no/existe", "100", "La carpeta /no/existe no existe."},
        {"/tmp", "0", "El tamaño máximo de cada archivo debe ser de 1 a 4096 MB."},
        {"/tmp", "5000", "El tamaño máximo de cada archivo debe ser de 1 a 4096 MB."},
    };
    app.ShowRecording();
    for (const auto& c : cases) {
        desktop.messages.clear();
        window().FolderChanged(c.folder);
        window().LimitChanged(c.limit);
        window().Iniciar();
        ASSERT_EQ(desktop.messages.size(), 1u) << c.folder;
        EXPECT_EQ(desktop.messages[0].text, c.message);
        EXPECT_EQ(desktop.messages[0].title, "Grabar registro");
        EXPECT_FALSE(sinks.record.recording.status().running);
        EXPECT_FALSE(fs::exists(directory + "/visor-record.ini"));
    }
}

// A box would hold the acquisition until answered: the window comes up with the reason, the sign
// stays in red, and the loop reads on.
TEST_F(RecordingApp, ARecordingThatStopsByItselfBringsItsWindowUpAndTheLoopGoesOn) {
    std::string told;
    sinks.record.onFailure = [&](const std::string& m) { told = m; };
    startRecording();
    window().Close();
    loop.schedule(2000, [this] { fs::remove_all(folder); });
    // The writer thread looks at the file's name between the recording's syncs; on the simulated
    // clock a second passes at once, so the look is awaited every tenth of a second.
    for (long long at = 2000; at < 6000; at += 100)
        loop.schedule(at, [this] { sinks.record.writer.drain(); });
    runUntil(6000);
    const std::string reason = "La carpeta " + folder + " ya no está: la grabación se detuvo.";
    EXPECT_EQ(told, reason);
    EXPECT_TRUE(window().controls.window.visible);
    EXPECT_EQ(window().controls.lbEstado.caption, reason);
    EXPECT_TRUE(window().sign.visible);
    EXPECT_TRUE(window().sign.failed);
    EXPECT_EQ(window().sign.text, "Grabación detenida");
    EXPECT_TRUE(desktop.messages.empty());
    // Reads went on after the failure, every 240 ms.
    std::size_t late = 0;
    for (const auto& f : port.sent) late += f.atMs > 3500;
    EXPECT_GE(late, 9u);
}

TEST_F(RecordingApp, TheEndOfTheProgramClosesTheRecordingFirst) {
    startRecording();
    runUntil(3 * 240);
    EXPECT_THROW(app.Shutdown(), Terminated);
    EXPECT_FALSE(sinks.record.recording.status().running);
    EXPECT_TRUE(sinks.record.recording.status().failure.empty());
    const CsvRead f = ReadCsvWithPython(folder + "/" + files()[0]);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.rows.size(), 2u);
}

}  // namespace
}  // namespace visor::test
