// Damaged and hostile files given to the program: program files and EQU files with NUL bytes,
// very long lines, no final line end, 8-bit and UTF-8 names, and file names in both encodings.
// Each gives the names it holds, byte for byte, or a clear message that leaves the names the user
// had; none stops the program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app_fixture.h"
#include "files/equ_symbols.h"

namespace visor::test {
namespace {

using namespace std::string_literals;

class HostileFiles : public AppFixture {
protected:
    HostileFiles() { app.Start(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = directory + "/" + name;
        std::ofstream(NativePath(path), std::ios::binary) << bytes;
        return path;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(NativePath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    EquNames& names = app.files.equNames;
};

const std::string LONG_LINE(100000, 'X');

TEST_F(HostileFiles, ProgramFilesGiveTheNamesTheyHoldByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name5;  // what entry 5 holds after the extraction
    };
    const Case cases[] = {
        {"NUL inside a name", "MO\0TOR equ 5\r\n"s, "MO\0TOR "s},
        {"a very long name, cut to 11", LONG_LINE + " equ 5\r\n", std::string(11, 'X')},
        {"a very long line that names nothing", LONG_LINE + "\r\nMOTOR equ 5\r\n", "MOTOR "},
        {"no final line end", "MOTOR equ 5", "MOTOR "},
        {"an 8-bit name", "A\xD1O equ 5\r\n", "A\xD1O "},
        {"a UTF-8 name, kept as its bytes", "A\xC3\x91O equ 5\r\n", "A\xC3\x91O "},
        {"empty: a blank table", "", std::string(11, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        names[5] = "KEEP";
        desktop.fileAnswers.push_back(write("p.prg", c.bytes));
        app.ExtractEqus();
        EXPECT_EQ(names[5], c.name5);
        EXPECT_TRUE(desktop.messages.empty());
    }
}

std::string EquFileStartingWith(const std::string& first) {
    std::string out = first + "\r\n";
    for (int k = 1; k < EQU_FILE_LINES; ++k) out += "N" + std::to_string(k) + "\r\n";
    return out;
}

TEST_F(HostileFiles, EquFilesGiveTheirNamesOrAMessageThatKeepsTheTable) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name0;  // empty: the file is refused with a message
    };
    const std::string complete = EquFileStartingWith("A");
    const Case cases[] = {
        {"NUL inside a name", EquFileStartingWith("MO\0TOR"s), "MO\0TOR"s},
        {"a very long name, kept whole", EquFileStartingWith(LONG_LINE), LONG_LINE},
        {"no final line end", complete.substr(0, complete.size() - 2), "A"},
        {"an 8-bit name", EquFileStartingWith("A\xD1O"), "A\xD1O"},
        {"a UTF-8 name", EquFileStartingWith("A\xC3\x91O"), "A\xC3\x91O"},
        {"only NUL bytes", std::string(2000, '\0'), ""},
        {"two lines", "A\r\nB\r\n", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        names[0] = "KEEP";
        names[576] = "KEEP TOO";
        desktop.messages.clear();
        desktop.fileAnswers.push_back(write("n.equ", c.bytes));
        app.LoadEqus();
        if (c.name0.empty()) {
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_EQ(desktop.messages[0].text.rfind("Error Nº62. El archivo de EQUs termina antes", 0), 0u)
                << desktop.messages[0].text;
            EXPECT_EQ(names[0], "KEEP");
            EXPECT_EQ(names[576], "KEEP TOO");
        } else {
            EXPECT_TRUE(desktop.messages.empty());
            EXPECT_EQ(names[0], c.name0);
            EXPECT_EQ(names[576], "N576");
        }
    }
    // What was loaded saves back as it came, the long name too.
    desktop.fileAnswers.push_back(write("n.equ", EquFileStartingWith(LONG_LINE)));
    app.LoadEqus();
    const std::string saved = directory + "/copia.equ";
    desktop.fileAnswers.push_back(saved);
    app.SaveEqus();
    EXPECT_EQ(read(saved), EquFileStartingWith(LONG_LINE));
}

TEST_F(HostileFiles, FileNamesInEitherEncodingAreOpenedAndRemembered) {
    for (const std::string name : {"a\xC3\xB1o.prg", "a\xF1o.prg"}) {
        SCOPED_TRACE(name);
        names[5] = "KEEP";
        desktop.fileAnswers.push_back(write(name, "MOTOR equ 5\r\n"));
        app.ExtractEqus();
        EXPECT_EQ(names[5], "MOTOR ");
        EXPECT_EQ(app.settings.lastFileName, name);
        EXPECT_TRUE(desktop.messages.empty());
    }
}

}  // namespace
}  // namespace visor::test
