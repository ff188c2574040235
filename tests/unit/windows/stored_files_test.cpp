// The stored files on Windows (platform/windows): a file replaced whole or keeping its tail,
// created where it is missing, refused when it is marked read-only or is a folder, read whole as
// bytes, names outside ASCII, and folders made. Runs under Wine in the cross-build.
#include "platform/stored_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Bytes a text mode would change: line ends, a Ctrl+Z, a NUL.
Bytes Awkward(std::size_t length, std::uint8_t seed) {
    const std::uint8_t pattern[] = {'\r', '\n', 0x1A, 0x00, '\n', 0xFF};
    Bytes bytes(length);
    // The seed changes bytes 0, 7, 14 and so on, the rest is the bare pattern. With seed 0x55 byte
    // 0 is '\r' ^ 0x55 = 0x58 and byte 7 is '\n' ^ 0x55 = 0x5F. Two contents with different seeds
    // therefore differ from their first byte on.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(pattern[i % 6] ^ (i % 7 ? 0 : seed));
    return bytes;
}

// Gives each test a fresh folder of its own, so Names() can be compared with the exact set of
// files the test should leave there.
class StoredFilesOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDirectory("visor-stored-");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        // Windows does not delete a file marked read-only, so the write permission is given back
        // before the folder is removed. A failure to clean up does not fail the test.
        for (const auto& entry : fs::recursive_directory_iterator(dir, ignored))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Creates the file or truncates an old one. The stream closes on return, so the code under
    // test finds the content complete and no handle in its way.
    void Write(const std::string& name, const Bytes& content) const {
        std::ofstream out(NativePath(Path(name)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }
    // A missing file reads as no bytes, the same as an empty one; a test that must tell them apart
    // also looks at Names().
    Bytes Read(const std::string& name) const {
        std::ifstream in(NativePath(Path(name)), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Taken as UTF-8 because a plain string() would go through the system's code page on
            // Windows and could lose letters outside it.
            const std::u8string name = entry.path().filename().u8string();
            names.insert(std::string(name.begin(), name.end()));
        }
        return names;
    }

    std::string dir;
};

TEST_F(StoredFilesOnWindows, AFileIsReplacedOrCreatedAndNothingIsLeftBeside) {
    // The new content is 35 bytes shorter than the old. Keeping the tail must give the 565 new
    // bytes followed by old bytes 565 to 599, 600 in all; replacing whole must give 565.
    const Bytes old = Awkward(600, 0x55), fresh = Awkward(565, 0x33);
    Bytes freshWithTail = fresh;
    freshWithTail.insert(freshWithTail.end(), old.begin() + 565, old.end());
    struct Case {
        const char* what;
        bool existing;
        bool keepOldTail;
        Bytes expected;
    };
    const Case cases[] = {
        {"existing, whole", true, false, fresh},
        {"existing, keeping the tail", true, true, freshWithTail},
        {"missing", false, true, fresh},
        {"missing, whole", false, false, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts without the file; removing one that is not there is no error, which
        // the first round relies on.
        fs::remove(Path("visor.ini"));
        if (c.existing) Write("visor.ini", old);
        std::string error;
        ASSERT_TRUE(ReplaceFileContent(Path("visor.ini"), fresh, c.keepOldTail, error)) << error;
        EXPECT_EQ(Read("visor.ini"), c.expected);
        // Exactly one name in the folder: a temporary file left behind would show up here.
        EXPECT_EQ(Names(), std::set<std::string>{"visor.ini"});
    }
}

TEST_F(StoredFilesOnWindows, AFileAnotherProgramHoldsOpenIsWrittenInPlace) {
    // As an editor or a viewer holds it: reading and writing shared, deleting and renaming not.
    Write("visor.ini", Awkward(600, 0x55));
    const std::wstring name = NativePath(Path("visor.ini")).wstring();
    HANDLE held = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string error;
    // The result is kept and the handle closed before anything is asserted. A failing ASSERT
    // returns at once, and a handle still open would keep TearDown from deleting the file.
    const bool written = ReplaceFileContent(Path("visor.ini"), Awkward(565, 0x33), false, error);
    ::CloseHandle(held);
    ASSERT_TRUE(written) << error;
    // The old content was 600 bytes, so equality with 565 also shows that writing in place cuts
    // off the rest.
    EXPECT_EQ(Read("visor.ini"), Awkward(565, 0x33));
    EXPECT_EQ(Names(), std::set<std::string>{"visor.ini"});
}

TEST_F(StoredFilesOnWindows, NamesOutsideAsciiAndBackslashesAreTheSameFile) {
    // The literal is split after \xB1 because a hex escape takes in every hex digit that follows,
    // and the "a" of the next part is one.
    const std::string name =
        "se\xC3\xB1"
        "al \xE2\x82\xAC.mpl";  // "señal €.mpl" in UTF-8
    std::string error;
    ASSERT_TRUE(ReplaceFileContent(Path(name), Awkward(10, 1), false, error)) << error;
    EXPECT_EQ(Names(), std::set<std::string>{name});
    EXPECT_TRUE(FileExists(Path(name)));
    // The same path with the other separator. The 20 bytes written through it are read back
    // through the first spelling, which proves that both reach one file.
    std::string backslashed = Path(name);
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    ASSERT_TRUE(ReplaceFileContent(backslashed, Awkward(20, 2), false, error)) << error;
    EXPECT_EQ(ReadWholeFile(Path(name)), Awkward(20, 2));
}

TEST_F(StoredFilesOnWindows, WhatCannotBeWrittenIsLeftAloneAndSaidInSpanish) {
    const Bytes old = Awkward(50, 9);
    Write("fija.ini", old);
    // On Windows, taking away the write permissions sets the file's read-only attribute. TearDown
    // undoes it.
    fs::permissions(NativePath(Path("fija.ini")),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(Path("carpeta"));
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    // Each text is the expected beginning of the message. The one for a missing folder stops at
    // ".tmp-" because what follows in the temporary file's name is not fixed.
    const Case cases[] = {
        {"read-only file", Path("fija.ini"),
         "no se puede escribir " + Path("fija.ini") + ": Permiso denegado"},
        {"folder", Path("carpeta"), Path("carpeta") + " no es un archivo común"},
        {"missing folder", Path("falta/visor.ini"), "no se puede crear " + Path("falta/visor.ini") + ".tmp-"},
        {"no name", "", "no se puede crear \"\": No existe el archivo o el directorio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal and its message must be the same whether or not the old tail is to be kept.
        for (const bool keepOldTail : {false, true}) {
            std::string error;
            EXPECT_FALSE(ReplaceFileContent(c.path, Awkward(10, 3), keepOldTail, error));
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        }
    }
    // The prefix compared above ends before the reason, so the reason is looked for separately,
    // anywhere in the message.
    std::string missing;
    ReplaceFileContent(Path("falta/visor.ini"), Awkward(10, 3), false, missing);
    EXPECT_NE(missing.find(": No existe el archivo o el directorio"), std::string::npos) << missing;
    // After all the refusals the old bytes, the folder and the set of names are as they were, with
    // no temporary file added.
    EXPECT_EQ(Read("fija.ini"), old);
    EXPECT_TRUE(fs::is_directory(Path("carpeta")));
    EXPECT_EQ(Names(), (std::set<std::string>{"carpeta", "fija.ini"}));
}

TEST_F(StoredFilesOnWindows, AFileIsReadWholeAndOnlyARegularFile) {
    const Bytes content = Awkward(20000, 7);  // more than one read's chunk
    Write("imagen.mph", content);
    Write("vacio.mpl", {});
    fs::create_directory(Path("carpeta"));
    struct Case {
        const char* what;
        std::string path;
        bool ok;
        Bytes bytes;
        int errorNumber;
        bool exists;
    };
    // A success leaves errorNumber at 0. A folder gives EISDIR and does not count as an existing
    // file, though PathExists below accepts it. NUL is a device name Windows recognises without
    // any folder, and it must be refused with EINVAL instead of reading as an empty file.
    const Case cases[] = {
        {"file", Path("imagen.mph"), true, content, 0, true},
        {"empty file", Path("vacio.mpl"), true, {}, 0, true},
        {"folder", Path("carpeta"), false, {}, EISDIR, false},
        {"missing", Path("nunca.mpl"), false, {}, ENOENT, false},
        {"missing folder", Path("falta/nunca.mpl"), false, {}, ENOENT, false},
        {"a device", "NUL", false, {}, EINVAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredFileRead read = ReadRegularFile(c.path);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.errorNumber, c.errorNumber);
        EXPECT_EQ(FileExists(c.path), c.exists);
    }
    EXPECT_TRUE(PathExists(Path("carpeta")));
    EXPECT_FALSE(PathExists(Path("nunca.mpl")));
}

TEST_F(StoredFilesOnWindows, FoldersAreMadeWithTheirParents) {
    EXPECT_TRUE(DirectoryWritable(dir));
    // Asking about a missing folder answers no; the next line then has to make "uno" as well as
    // the folders below it.
    EXPECT_FALSE(DirectoryWritable(Path("uno")));
    // Both separators in one path: each must split off a folder.
    ASSERT_TRUE(MakeDirectories(Path("uno/dos\\tres")));
    EXPECT_TRUE(fs::is_directory(Path("uno/dos/tres")));
    EXPECT_TRUE(MakeDirectories(Path("uno/dos")));  // already there
    EXPECT_TRUE(DirectoryWritable(Path("uno/dos/tres")));
    EXPECT_TRUE(fs::is_empty(Path("uno/dos/tres")));  // the probe leaves nothing behind
    // A file in the way, as the last name or as a parent, must make the call fail; an existing
    // folder counts as success.
    Write("archivo", {1});
    EXPECT_FALSE(MakeDirectories(Path("archivo")));
    EXPECT_FALSE(MakeDirectories(Path("archivo/sub")));
}

}  // namespace
}  // namespace visor::test
