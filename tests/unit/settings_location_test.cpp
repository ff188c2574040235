// Where visor.ini lives: an installed program's in the user's configuration folder, whoever runs
// it; elsewhere beside the executable when it is there or that folder can be written, otherwise in
// the user's configuration folder, which the first save creates. The tests of read-only folders
// run as an ordinary user: root could write them.
#include "files/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/visor_app.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "temp_dir.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

// A read-only folder is a POSIX mode: Windows ignores the read-only mark on folders.
#if defined(_WIN32)
#define VISOR_SKIP_ON_WINDOWS() GTEST_SKIP() << "read-only folders are POSIX modes"
#else
#define VISOR_SKIP_ON_WINDOWS() (void)0
#endif

TEST(SettingsLocation, BesideTheProgramUnlessItsFolderIsReadOnly) {
    VISOR_SKIP_ON_WINDOWS();
#if !defined(_WIN32)
    RunUnprivileged([] {
        const fs::path root = MakeTempDirectory("visor-location-");
        const fs::path program = root / "bin", config = root / "config" / "visor";
        fs::create_directories(program);
        EXPECT_EQ(SettingsFilePath(program, config), (program / "visor.ini").string()) << "writable folder";
        EXPECT_EQ(SettingsFilePath(program, ""), (program / "visor.ini").string()) << "no user folder known";

        ::chmod(program.c_str(), 0555);  // an installed program's folder
        EXPECT_EQ(SettingsFilePath(program, config), (config / "visor.ini").string());
        ::chmod(program.c_str(), 0755);
        std::ofstream(program / "visor.ini") << "x";
        ::chmod(program.c_str(), 0555);
        EXPECT_EQ(SettingsFilePath(program, config), (program / "visor.ini").string())
            << "a file there is read first";
        ::chmod(program.c_str(), 0755);
        fs::remove_all(root);
    });
#endif
}

// Decided by the name, and by a visor.ini there that can be written: none stands in /usr/bin.
TEST(SettingsLocation, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
    const std::string config = "/home/ana/.config/visor";
    struct Case {
        const char* programDirectory;
        bool system;
    };
    const Case cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/usr/lib/visor", true},
        {"/usr", true},
        {"/usr/bin/", true},
        {"/usr//local/bin", true},
        {"/opt/visor/bin", true},
        {"/bin", true},
        {"/sbin", true},
        {"/home/ana/bin", false},
        {"/usrlocal/bin", false},
        {"/optional/bin", false},
        {"/tmp/visor/build", false},
        {"/home/ana/usr/bin", false},
        {"/usr/../home/ana", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSystemFolder(c.programDirectory), c.system) << c.programDirectory;
        if (c.system) {
            EXPECT_EQ(SettingsFilePath(c.programDirectory, config), config + "/visor.ini")
                << c.programDirectory;
        }
    }
    EXPECT_EQ(SettingsFilePath("/usr/bin", ""), "/usr/bin/visor.ini") << "no user folder known: as before";
}

// A portable copy: a visor.ini put beside an installed program, that its user can write, is the
// one used; one that cannot be written is passed by. When both files exist the start says which.
TEST(SettingsLocation, AnInstalledProgramUsesAWritableVisorIniBesideIt) {
    VISOR_SKIP_ON_WINDOWS();
#if !defined(_WIN32)
    RunUnprivileged([] {
        const fs::path root = MakeTempDirectory("visor-location-");
        const fs::path program = root / "opt" / "visor", config = root / "config" / "visor";
        const std::string beside = (program / "visor.ini").string(), mine = (config / "visor.ini").string();
        fs::create_directories(program);
        fs::create_directories(config);
        const struct {
            const char* name;
            bool besideFile, besideWritable, userFile, installed;
            std::string used, passedBy;
        } cases[] = {
            {"installed, nothing beside", false, false, true, true, mine, ""},
            {"installed, a portable copy", true, true, false, true, beside, ""},
            {"installed, a portable copy and the user's", true, true, true, true, beside, mine},
            {"installed, a read-only copy beside", true, false, true, true, mine, beside},
            {"installed, a read-only copy and nothing else", true, false, false, true, mine, ""},
            {"a build tree, both files", true, true, true, false, beside, mine},
            {"a build tree, a read-only file beside", true, false, true, false, beside, mine},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fs::remove(beside);
            fs::remove(mine);
            if (c.besideFile) std::ofstream(beside) << "x";
            if (c.besideFile && !c.besideWritable) ::chmod(beside.c_str(), 0444);
            if (c.userFile) std::ofstream(mine) << "x";
            const SettingsLocation location =
                LocateSettingsFile(program.string(), config.string(), c.installed);
            EXPECT_EQ(location.path, c.used);
            EXPECT_EQ(location.passedBy, c.passedBy);
            EXPECT_EQ(SettingsLocationNotice(location),
                      c.passedBy.empty()
                          ? ""
                          : "se usa la configuración " + c.used + " (la de " + c.passedBy + " no se lee)");
        }
        fs::remove_all(root);
    });
#endif
}

TEST(SettingsLocation, TheFirstSaveCreatesTheUsersFolder) {
    VISOR_SKIP_ON_WINDOWS();
#if !defined(_WIN32)
    RunUnprivileged([] {
        const fs::path root = MakeTempDirectory("visor-location-");
        const fs::path program = root / "bin", config = root / "home" / ".config" / "visor";
        fs::create_directories(program);
        ::chmod(program.c_str(), 0555);
        FakeEventLoop loop;
        FakeSerialPort port(loop);
        FakeDesktop desktop;
        VisorApp app(port, loop, desktop, program, SettingsFilePath(program, config));
        app.Start();
        EXPECT_TRUE(app.SaveSettings());
        EXPECT_EQ(fs::file_size(config / "visor.ini"), 565u);
        EXPECT_FALSE(fs::exists(program / "visor.ini"));
        ::chmod(program.c_str(), 0755);
        fs::remove_all(root);
    });
#endif
}

}  // namespace
}  // namespace visor::test
