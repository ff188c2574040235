// A stored file saved when the disk fills up: the file-size limit of a child process stands for the
// full disk (with SIGXFSZ ignored, a write past it fails with EFBIG as one past the free space
// fails with ENOSPC). Whichever way the content takes, the good file that was there stays whole
// and nothing half-written is left beside it.
#include "full_disk.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "platform/stored_files.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr rlim_t SPACE_LEFT = 4096;  // bytes a file may reach

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> NamesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
    return names;
}

enum class Way { NewFile, Beside, InPlace };
struct FullDiskCase {
    const char* name;
    Way way;
    bool keepOldTail;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    FullDisk() {
        char pattern[] = "/tmp/visor_full_disk_XXXXXX";
        if (::mkdtemp(pattern)) directory = pattern;
    }
    ~FullDisk() override { fs::remove_all(directory); }
    fs::path directory;
};

TEST_P(FullDisk, TheGoodFileStaysWholeAndNothingIsLeftBeside) {
    const FullDiskCase& c = GetParam();
    ASSERT_FALSE(directory.empty());
    const fs::path file = directory / "datos.mph";
    const Bytes good(1000, 'A');
    if (c.way != Way::NewFile) WriteFile(file, good);
    // A second name makes the file be written in place: a rename would separate the two.
    if (c.way == Way::InPlace) fs::create_hard_link(file, directory / "otro.mph");
    const std::set<std::string> before = NamesIn(directory);

    RunOnAFullDisk(SPACE_LEFT, [&] {
        std::string error;
        EXPECT_FALSE(ReplaceFileContent(file.string(), Bytes(3 * SPACE_LEFT, 'B'), c.keepOldTail, error));
        EXPECT_NE(error.find("no se puede escribir"), std::string::npos) << error;
    });

    EXPECT_EQ(NamesIn(directory), before);
    if (c.way != Way::NewFile) {
        EXPECT_EQ(ReadFile(file), good);
    }
    // What fits still goes in, on the same disk.
    RunOnAFullDisk(SPACE_LEFT, [&] {
        std::string error;
        EXPECT_TRUE(ReplaceFileContent(file.string(), Bytes(100, 'C'), c.keepOldTail, error)) << error;
    });
    // The new bytes, over the start of the old ones where their tail is kept.
    Bytes expected = c.keepOldTail && c.way != Way::NewFile ? good : Bytes(100, 'C');
    std::fill(expected.begin(), expected.begin() + 100, 'C');
    EXPECT_EQ(ReadFile(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Save, FullDisk,
                         ::testing::Values(FullDiskCase{"NewFile", Way::NewFile, false},
                                           FullDiskCase{"Beside", Way::Beside, false},
                                           FullDiskCase{"BesideKeepingTheTail", Way::Beside, true},
                                           FullDiskCase{"InPlace", Way::InPlace, false},
                                           FullDiskCase{"InPlaceKeepingTheTail", Way::InPlace, true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace visor::test
