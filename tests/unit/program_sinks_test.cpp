// The sinks assembled over the application (program/program_sinks.h): the program's menu items
// open their windows, the end of the program closes the recording, and an application that
// outlives its sinks has menu items that do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "csv_reader.h"
#include "history/recording_reader.h"
#include "publish/topics.h"

namespace visor::test {
namespace {

class ProgramSinksTest : public AppFixture {
protected:
    ProgramSinksTest() {
        app.Start();
        port.open();
    }
};

TEST_F(ProgramSinksTest, TheMenuItemsOpenTheSinksWindows) {
    EXPECT_FALSE(sinks.record.form.controls.window.visible);
    app.mainForm.GrabarRegistro();
    EXPECT_TRUE(sinks.record.form.controls.window.visible);
    EXPECT_FALSE(sinks.publish.form.controls.window.visible);
    app.mainForm.PublicacionMqtt();
    EXPECT_TRUE(sinks.publish.form.controls.window.visible);
    // The recording keeps its settings beside visor.ini.
    EXPECT_EQ(sinks.record.form.settingsPath(), directory + "/visor-record.ini");
}

TEST_F(ProgramSinksTest, TheEndOfTheProgramClosesTheRecording) {
    const std::string folder = directory + "/registro";
    std::filesystem::create_directory(folder);
    std::string error;
    ASSERT_TRUE(sinks.record.recording.Start(folder, 1LL << 20, error)) << error;
    app.link.acquisition.RunSinglePass();
    EXPECT_GT(sinks.record.recording.status().rows, 0);
    app.LeaveEverythingInOrder();
    EXPECT_FALSE(sinks.record.recording.status().running);
    EXPECT_FALSE(port.isOpen());
}

// Each request of the broker to write is a line of the recording's writes file beside the panels'
// files, which Python's csv reader reads as a spreadsheet would: written with the value read back,
// or refused with its reason; the panels' files keep their columns.
TEST_F(ProgramSinksTest, EachWriteRequestIsALineOfTheRecording) {
#if defined(_WIN32)
    GTEST_SKIP() << "the recording is read back by python through a pipe, as on the POSIX systems";
#endif
    for (int p = 0; p < 3; ++p) {
        app.settings.panelEnabled[p] = 1;
        app.settings.panelStation[p] = 1;
        app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
    }
    app.files.equNames[37] = "MODO";
    PublishOptions options;
    options.address = {"broker", 1883, false};
    options.station = "L1";
    options.writable = {{"MODO", 1, WritableType::Byte, false, 0, 100}};
    sinks.publish.publisher.Start(options);
    brokerClient.accept();
    const std::string folder = directory + "/registro";
    std::filesystem::create_directory(folder);
    std::string error;
    ASSERT_TRUE(sinks.record.recording.Start(folder, 1LL << 20, error)) << error;
    const auto request = [this](long long atMs, const std::string& name, const std::string& payload) {
        loop.schedule(atMs, [=, this] {
            brokerClient.deliver(WriteRequestTopic({"visor", "L1"}, name), payload);
        });
    };
    request(500, "MODO", R"({"value":7,"id":"op; 1"})");
    request(700, "OTRO", "1");
    request(2000, "MODO", "101");
    loop.schedule(4000, [this] { app.link.acquisition.RequestStop(); });
    app.link.acquisition.RunAcquisition();
    sinks.record.recording.Stop();
    sinks.record.writer.drain();

    std::vector<std::string> writesFiles, panelFiles;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) != ".csv") continue;
        (name.find("-escrituras") != std::string::npos ? writesFiles : panelFiles)
            .push_back(entry.path().string());
    }
    ASSERT_EQ(writesFiles.size(), 1u);
    EXPECT_EQ(panelFiles.size(), 3u);
    const CsvRead read = ReadCsvWithPython(writesFiles[0]);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.byteOrderMark);
    ASSERT_EQ(read.rows.size(), 4u);
    EXPECT_EQ(read.rows[0],
              (std::vector<std::string>{"Fecha y hora", "Nombre", "Controlador", "Dirección", "Palabra",
                                        "Valor", "Resultado", "Leído", "Motivo", "Id"}));
    // In the order they were answered: the refusal at once, the write once it had its turn.
    const std::vector<std::string> written(read.rows[2].begin() + 1, read.rows[2].end());
    EXPECT_EQ(written, (std::vector<std::string>{"MODO", "1", "37", "", "7", "escrita", "7", "", "op; 1"}));
    const std::vector<std::string> notWritable(read.rows[1].begin() + 1, read.rows[1].end());
    EXPECT_EQ(notWritable,
              (std::vector<std::string>{"OTRO", "", "", "", "1", "rechazada", "",
                                        "el nombre OTRO no se puede escribir desde el broker", ""}));
    EXPECT_EQ(read.rows[3][6], "rechazada");
    EXPECT_EQ(read.rows[3][5], "101");
    EXPECT_NE(read.rows[3][8].find("fuera del rango"), std::string::npos);
    for (const auto& row : read.rows) ASSERT_EQ(row.size(), 10u);
    // The panels' files are as they always were: the history window reads them whole.
    for (const std::string& path : panelFiles) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        HistoryStore store;
        RecordingReader reader(store);
        EXPECT_TRUE(reader.Feed(bytes));
        EXPECT_TRUE(ReportMessages(reader.report(), path).empty());
        EXPECT_GT(reader.rowsStored(), 0);
    }
    // The time of each line is its answer's.
    std::int64_t first = 0, last = 0;
    int offset = 0;
    ASSERT_TRUE(ParseIsoTime(read.rows[1][0], first, offset));
    ASSERT_TRUE(ParseIsoTime(read.rows[3][0], last, offset));
    EXPECT_GE(last - first, 1000);
}

TEST(ProgramSinksLifetime, WithoutItsSinksTheApplicationsMenuItemsDoNothing) {
    FakeEventLoop loop;
    FakeSerialPort port(loop);
    FakeDesktop desktop;
    const std::string directory = MakeTempDirectory("visor-sinks-");
    VisorApp app(port, loop, desktop, directory);
    {
        FakeBrokerClient broker;
        ProgramSinks sinks(app, loop, desktop, broker);
    }
    app.ShowRecording();
    app.ShowPublishing();
    app.OpenHistory();
    app.LeaveEverythingInOrder();
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace visor::test
