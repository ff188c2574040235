// The recording's appending files on Windows (platform/windows): appends reach the file at its
// end, an existing file is continued, its end is read back, a folder is refused, and a file whose
// folder was renamed away no longer has its name. Runs under Wine in the cross-build.
#include "platform/append_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each "\r\n" as two bytes, so a comparison sees exactly what append wrote. A
// file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AppendFileOnWindows, AppendsContinueTheFileAndItsEndReadsBack) {
    const std::string dir = MakeTempDirectory("visor-append-");
    ASSERT_FALSE(dir.empty());
    AppendFiles& files = SystemAppendFiles();
    const std::string path = dir + "/registro línea.csv";
    EXPECT_TRUE(files.isFolder(dir));
    EXPECT_TRUE(files.canCreateIn(dir));
    EXPECT_FALSE(files.exists(path));
    {
        int error = 0;
        auto file = files.open(path, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->size(), 0);
        EXPECT_TRUE(file->append("a;b\r\n"));
        EXPECT_TRUE(file->append("c;d\r\n"));
        EXPECT_TRUE(file->sync());
        EXPECT_TRUE(file->stillNamed());
        // The size follows the appends while the file is still open: two lines of 5 bytes give 10.
        EXPECT_EQ(file->size(), 10);
    }
    EXPECT_EQ(ReadText(path), "a;b\r\nc;d\r\n");
    EXPECT_TRUE(files.exists(path));
    // The last 4 of the 10 bytes; asking for 100 below gives the whole file instead of an error.
    EXPECT_EQ(files.tail(path, 4), ";d\r\n");
    EXPECT_EQ(files.tail(path, 100), "a;b\r\nc;d\r\n");
    {
        int error = 0;
        auto file = files.open(path, error);
        ASSERT_TRUE(file) << error;
        // Starting at 10 shows that opening again did not truncate the file.
        EXPECT_EQ(file->size(), 10);
        EXPECT_TRUE(file->append("e\r\n"));
    }
    EXPECT_EQ(ReadText(path), "a;b\r\nc;d\r\ne\r\n");
    // Starts at 0, so EISDIR below can only come from this call.
    int error = 0;
    EXPECT_FALSE(files.open(dir, error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(files.isFolder(path));
    fs::remove_all(NativePath(dir));
}

TEST(AppendFileOnWindows, AFileWhoseFolderWentAwayHasNoName) {
    const std::string base = MakeTempDirectory("visor-append-");
    ASSERT_FALSE(base.empty());
    const std::string dir = base + "/registros";
    fs::create_directory(NativePath(dir));
    int error = 0;
    auto file = SystemAppendFiles().open(dir + "/r.csv", error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->stillNamed());
    // With an error code the rename reports a refusal instead of throwing, and the test can skip
    // where the system does not allow it.
    std::error_code renamed;
    fs::rename(NativePath(dir), NativePath(base + "/otra"), renamed);
    if (renamed)
        GTEST_SKIP() << "the system keeps a folder with an open file in place: " << renamed.message();
    EXPECT_FALSE(file->stillNamed());
    // The file is closed before the clean-up, since Windows can refuse to delete a file or its
    // folder while a handle to it is open.
    file.reset();
    fs::remove_all(NativePath(base));
}

}  // namespace
}  // namespace visor::test
