// Replacing a stored file: which way the new content takes (a temporary file renamed over the old
// one, or in place), through symbolic links, and the files that are left alone. Every test runs as
// an ordinary user (see unprivileged.h) and makes its own files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "platform/stored_files.h"
#include "unprivileged.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh directory under /tmp, owned by whoever makes it, removed with its content at the end
// (read-only directories inside it included).
class TempDir {
public:
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array. On
    // failure path_ stays empty, and the tests check ok() before they use the directory.
    TempDir() {
        char pattern[] = "/tmp/visor_replace_test_XXXXXX";
        if (::mkdtemp(pattern)) path_ = pattern;
    }
    // An empty path means that nothing was made, so nothing is removed. Otherwise the directories
    // get their write permission back first, from the top down, because entries cannot be deleted
    // from a read-only directory. Errors are ignored since a destructor has no way to report them.
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ignored;
        ::chmod(path_.c_str(), 0700);
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            // chmod follows symbolic links, so links are left out; otherwise the mode of a
            // directory outside this tree could change.
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
        }
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, perhaps while the other object is
    // still in use.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The inner block closes the stream before chmod, so a file can be filled and then made read-only.
// chmod sets the mode exactly, whatever the umask. A failed assertion here leaves only this
// helper; the calling test goes on.
void WriteFile(const std::string& path, const Bytes& content, mode_t mode = 0640) {
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Gives no bytes when the file cannot be opened, so a file without read permission looks empty.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Describes a symbolic link itself, not its target, which lets the tests see that a link is still
// a link. On failure the test is marked failed and a zeroed structure comes back.
struct stat Lstat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

// Every name under `dir`, to see that nothing was added or left behind.
std::set<std::string> Tree(const std::string& dir) {
    // A set makes the comparison independent of the order in which the directory is listed. Links
    // are listed but not entered.
    std::set<std::string> names;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        names.insert(it->path().string());
    return names;
}

// The new content (a settings record's length) and an older, longer file.
Bytes NewContent() {
    // Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with byte 37 wrapping to 4. Neighbours
    // differ, so shifted or missing bytes show up in a comparison.
    Bytes bytes(565);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// At 600 bytes it is 35 longer than the new content. The different last byte marks the true end,
// so a tail cut short or shifted is noticed.
Bytes OldContent() {
    Bytes bytes(600, 0x55);
    bytes.back() = 0x99;
    return bytes;
}

// What remains after writing over the start of the old file without truncating it: 565 new bytes,
// then old bytes 565 to 599, 600 in all and ending in 0x99.
Bytes NewWithOldTail() {
    Bytes bytes = NewContent();
    const Bytes old = OldContent();
    bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(bytes.size()), old.end());
    return bytes;
}

// Without an old file there is no tail to keep, so both settings give the new content alone. Each
// uses its own name, so the second run also starts from a missing file.
TEST(ReplaceFileContent, MissingFileIsCreated) {
    RunUnprivileged([] {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        for (bool keepOldTail : {true, false}) {
            SCOPED_TRACE(keepOldTail);
            const std::string path = dir / (keepOldTail ? "kept.ini" : "plain.ini");
            std::string error;
            ASSERT_TRUE(ReplaceFileContent(path, NewContent(), keepOldTail, error)) << error;
            EXPECT_EQ(ReadFile(path), NewContent());
            EXPECT_TRUE(S_ISREG(Lstat(path).st_mode));
        }
        EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{dir / "kept.ini", dir / "plain.ini"}));
    });
}

// The ways an existing file is written. Each gives the same content, keeps the file's mode and
// its links; a rename shows as a new inode, a write in place keeps the old one.
TEST(ReplaceFileContent, ExistingFileIsRenamedOverOrWrittenInPlace) {
    struct Way {
        const char* what;
        // Makes the old file under `dir`; returns the path to write, sets the file meant.
        std::function<std::string(const std::string& dir, std::string& real)> make;
        // The expected answer to whether the inode number stays the same.
        bool inPlace;
    };
    const Way ways[] = {
        {"writable directory",
         [](const std::string& d, std::string& real) {
             real = d + "/visor.ini";
             WriteFile(real, OldContent());
             return real;
         },
         false},
        {"read-only directory, writable file",
         [](const std::string& d, std::string& real) {
             real = d + "/visor.ini";
             // Written before the directory loses its write permission, since no file could be
             // created there afterwards. The file itself stays writable, which leaves writing in
             // place as the way through.
             WriteFile(real, OldContent());
             ::chmod(d.c_str(), 0555);
             return real;
         },
         true},
        {"a second hard link",
         [](const std::string& d, std::string& real) {
             real = d + "/visor.ini";
             WriteFile(real, OldContent());
             // A rename would replace one name only and leave the other on the old content.
             // Writing in place changes the file that both names share.
             EXPECT_EQ(::link(real.c_str(), (d + "/other-name.ini").c_str()), 0);
             return real;
         },
         true},
        {"relative symbolic links, one to another",
         [](const std::string& d, std::string& real) {
             ::mkdir((d + "/links").c_str(), 0755);
             ::mkdir((d + "/data").c_str(), 0755);
             real = d + "/data/real.ini";
             WriteFile(real, OldContent());
             // A relative target is resolved from the directory of the link itself, so "../data"
             // starts from "links". The chain runs from visor.ini to links/second to
             // data/real.ini.
             EXPECT_EQ(::symlink("../data/real.ini", (d + "/links/second").c_str()), 0);
             EXPECT_EQ(::symlink("links/second", (d + "/visor.ini").c_str()), 0);
             return d + "/visor.ini";
         },
         false},
        {"absolute symbolic link into a read-only directory",
         [](const std::string& d, std::string& real) {
             ::mkdir((d + "/data").c_str(), 0755);
             real = d + "/data/real.ini";
             WriteFile(real, OldContent());
             ::chmod((d + "/data").c_str(), 0555);
             // The directory of the link is writable but that of the target is not. The target's
             // directory decides, so the file is written in place.
             EXPECT_EQ(::symlink(real.c_str(), (d + "/visor.ini").c_str()), 0);
             return d + "/visor.ini";
         },
         true},
    };
    RunUnprivileged([&ways] {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        // Five ways with two tail settings give ten runs, each in its own subdirectory 0 to 9, so
        // modes and links left by one run do not touch the next.
        int n = 0;
        for (const Way& way : ways) {
            for (bool keepOldTail : {true, false}) {
                SCOPED_TRACE(std::string(way.what) + (keepOldTail ? ", tail kept" : ", no tail"));
                const std::string sub = dir / std::to_string(n++);
                ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
                std::string real;
                const std::string path = way.make(sub, real);
                // `given` describes the path as it is passed, which may be a link, and `before`
                // the file it leads to. Without a link they are the same.
                const struct stat given = Lstat(path);
                const struct stat before = Lstat(real);
                // Listed after the setup and before the call, so a leftover temporary file would
                // be the only difference.
                const std::set<std::string> names = Tree(sub);

                std::string error;
                ASSERT_TRUE(ReplaceFileContent(path, NewContent(), keepOldTail, error)) << error;

                const Bytes expected = keepOldTail ? NewWithOldTail() : NewContent();
                EXPECT_EQ(ReadFile(real), expected);
                const struct stat after = Lstat(real);
                // While a temporary file is being written the old file still exists, so the two
                // cannot share an inode number. An equal number after the call therefore means the
                // same file was written.
                EXPECT_EQ(after.st_ino == before.st_ino, way.inPlace);
                // For a renamed file this shows that the permissions were carried over to the new
                // inode, whose mode would otherwise depend on how it was created.
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(Lstat(path).st_mode, given.st_mode);  // a link stays a link
                EXPECT_EQ(Tree(sub), names);                    // no temporary file left
                // Holds just for the row with the second hard link, where the other name must show
                // the new content too.
                if (before.st_nlink > 1) {
                    EXPECT_EQ(ReadFile(sub + "/other-name.ini"), expected);
                }
            }
        }
    });
}

TEST(ReplaceFileContent, DanglingLinkGetsItsTargetCreated) {
    RunUnprivileged([] {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        // The target's directory exists and only the file is missing, so following the link leads
        // to a path that can be created.
        ASSERT_EQ(::mkdir((dir / "data").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("data/visor.ini", (dir / "visor.ini").c_str()), 0);
        std::string error;
        ASSERT_TRUE(ReplaceFileContent(dir / "visor.ini", NewContent(), true, error)) << error;
        EXPECT_TRUE(S_ISLNK(Lstat(dir / "visor.ini").st_mode));
        EXPECT_TRUE(S_ISREG(Lstat(dir / "data/visor.ini").st_mode));
        EXPECT_EQ(ReadFile(dir / "data/visor.ini"), NewContent());
        EXPECT_EQ(Tree(dir.path()),
                  (std::set<std::string>{dir / "data", dir / "data/visor.ini", dir / "visor.ini"}));
    });
}

TEST(ReplaceFileContent, UnreadableFileKeepsItsTailWrittenInPlace) {
    RunUnprivileged([] {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        // With mode 0200 the owner may write but not read, so the old tail cannot be copied into a
        // new file. Writing over the first 565 bytes in place keeps the last 35 without reading
        // them. The mode is compared before the later chmod makes the file readable for the check.
        WriteFile(dir / "visor.ini", OldContent(), 0200);
        const struct stat before = Lstat(dir / "visor.ini");
        std::string error;
        ASSERT_TRUE(ReplaceFileContent(dir / "visor.ini", NewContent(), true, error)) << error;
        const struct stat after = Lstat(dir / "visor.ini");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        ::chmod((dir / "visor.ini").c_str(), 0600);
        EXPECT_EQ(ReadFile(dir / "visor.ini"), NewWithOldTail());
    });
}

// What cannot be written is reported and stays exactly as it was; nothing is added beside it.
// The named pipes have no writer: opening one to read or write without O_NONBLOCK would hang.
TEST(ReplaceFileContent, WhatCannotBeWrittenIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& dir)> make;  // returns the path to write
        // A part of the expected message; the rest of the text is not compared.
        const char* said;
    };
    int reader = -1;  // a reader held open on one pipe, to see that nothing reaches it
    const Case cases[] = {
        {"read-only file",
         [](const std::string& d) {
             // The directory is writable, so a rename over the file would succeed. The refusal
             // shows that the file's own lack of write permission counts.
             WriteFile(d + "/visor.ini", OldContent(), 0444);
             return d + "/visor.ini";
         },
         "no se puede escribir"},
        {"link to a read-only file",
         [](const std::string& d) {
             WriteFile(d + "/real.ini", OldContent(), 0444);
             EXPECT_EQ(::symlink("real.ini", (d + "/visor.ini").c_str()), 0);
             return d + "/visor.ini";
         },
         "no se puede escribir"},
        {"named pipe without a reader",
         [](const std::string& d) {
             EXPECT_EQ(::mkfifo((d + "/visor.ini").c_str(), 0644), 0);
             return d + "/visor.ini";
         },
         "no es un archivo común"},
        {"named pipe with a reader",
         [&reader](const std::string& d) {
             EXPECT_EQ(::mkfifo((d + "/visor.ini").c_str(), 0644), 0);
             // Opening for reading with O_NONBLOCK returns at once even without a writer. With
             // this end open, a writer could open the pipe and send bytes, so the refusal cannot
             // rest on a failed open.
             reader = ::open((d + "/visor.ini").c_str(), O_RDONLY | O_NONBLOCK);
             EXPECT_GE(reader, 0);
             return d + "/visor.ini";
         },
         "no es un archivo común"},
        {"link to a named pipe",
         [](const std::string& d) {
             EXPECT_EQ(::mkfifo((d + "/pipe").c_str(), 0644), 0);
             EXPECT_EQ(::symlink("pipe", (d + "/visor.ini").c_str()), 0);
             return d + "/visor.ini";
         },
         "no es un archivo común"},
        {"link to a device",
         [](const std::string& d) {
             // Writing to /dev/null would succeed for an ordinary user, so the kind of file has to
             // be checked and not only the permission.
             EXPECT_EQ(::symlink("/dev/null", (d + "/visor.ini").c_str()), 0);
             return d + "/visor.ini";
         },
         "no es un archivo común"},
        {"directory",
         [](const std::string& d) {
             EXPECT_EQ(::mkdir((d + "/visor.ini").c_str(), 0755), 0);
             return d + "/visor.ini";
         },
         "no es un archivo común"},
        {"links in a loop",
         [](const std::string& d) {
             // Each link names the other, so following them never reaches a file. lstat still
             // succeeds on visor.ini, and the test counts it as existing.
             EXPECT_EQ(::symlink("other", (d + "/visor.ini").c_str()), 0);
             EXPECT_EQ(::symlink("visor.ini", (d + "/other").c_str()), 0);
             return d + "/visor.ini";
         },
         "no se puede seguir el enlace"},
        {"new file in a read-only directory",
         [](const std::string& d) {
             ::chmod(d.c_str(), 0555);
             return d + "/visor.ini";
         },
         "no se puede crear"},
        {"missing directory", [](const std::string& d) { return d + "/missing/visor.ini"; },
         "no se puede crear"},
    };
    RunUnprivileged([&] {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string sub = dir / std::to_string(n++);
            ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
            const std::string path = c.make(sub);
            const std::set<std::string> names = Tree(sub);
            struct stat before {};
            // False for the two rows where nothing can be created. They have no earlier state to
            // compare, so the list of names and the message are their checks.
            const bool existed = ::lstat(path.c_str(), &before) == 0;
            // Read only for a regular file: opening a pipe without a writer would block, and a
            // link is checked through real.ini further down.
            const Bytes content = existed && S_ISREG(before.st_mode) ? ReadFile(path) : Bytes{};

            std::string error;
            EXPECT_FALSE(ReplaceFileContent(path, NewContent(), true, error));
            EXPECT_NE(error.find(c.said), std::string::npos) << error;

            EXPECT_EQ(Tree(sub), names);
            if (existed) {
                const struct stat after = Lstat(path);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
                if (S_ISREG(before.st_mode)) {
                    EXPECT_EQ(ReadFile(path), content);
                }
            }
            const std::string real = sub + "/real.ini";
            // real.ini exists only in the row that links to a read-only file. The path there is
            // the link, so its target is compared separately.
            if (::access(real.c_str(), F_OK) == 0) {
                EXPECT_EQ(ReadFile(real), OldContent());
            }
            if (reader >= 0) {
                char byte;
                // read gives 0 when no writer has the pipe open and -1 when one does but has sent
                // nothing. A positive count means that content got through.
                EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the pipe";
                ::close(reader);
                // Reset so that the following rows, which open no pipe, skip this check.
                reader = -1;
            }
        }
    });
}

// A file of another owner, in a directory this user may write: a rename would make it this user's
// file, so it is written in place and keeps its owner. Making it takes root.
TEST(ReplaceFileContent, FileOfAnotherOwnerIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // mkdtemp gives the directory mode 0700. Opening it to others lets the ordinary user create
    // and rename files there, so the owner of the file is what decides against a rename.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    // Made here, outside RunUnprivileged, so that it belongs to root. Mode 0666 lets the ordinary
    // user write it.
    WriteFile(dir / "visor.ini", OldContent(), 0666);
    const struct stat before = Lstat(dir / "visor.ini");
    RunUnprivileged([&] {
        std::string error;
        ASSERT_TRUE(ReplaceFileContent(dir / "visor.ini", NewContent(), true, error)) << error;
    });
    const struct stat after = Lstat(dir / "visor.ini");
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A file renamed into place would belong to the ordinary user who made it; owner 0 shows that
    // this is still root's file.
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(ReadFile(dir / "visor.ini"), NewWithOldTail());
    EXPECT_EQ(Tree(dir.path()), std::set<std::string>{dir / "visor.ini"});
}

}  // namespace
}  // namespace visor::test
