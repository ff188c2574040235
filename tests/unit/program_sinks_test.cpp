// The sinks assembled over the application (program/program_sinks.h): the program's menu items
// open their windows, the end of the program closes the recording, and an application that
// outlives its sinks has menu items that do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app_fixture.h"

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
