// The EQU table: the line scanner of program files, the EQU file codec, the file-name rules of the
// dialogs, and the menu operations and the rename through the whole application.
#include "files/equ_symbols.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "files/file_names.h"

namespace visor::test {
namespace {

std::string Spaces11() { return std::string(11, ' '); }

// --- The line scanner ---

struct ScanCase {
    const char* line;
    EquScan expected;
};

EquScan Found(int address, const std::string& name) { return {EquScan::Found, address, name}; }
const EquScan SKIPPED{};
const EquScan RANGE{EquScan::AddressRange, 0, {}};
const EquScan SHORT_LINE{EquScan::ShortLine, 0, {}};

TEST(ScanEquLine, TakesNameAndValueByTheFixedPositions) {
    const ScanCase cases[] = {
        {"MOTOR1 equ 100", Found(100, "MOTOR1 ")},
        {"VERYLONGNAME equ 7", Found(7, "VERYLONGNAM")},
        {"ABCDEFGHIJ equ 7", Found(7, "ABCDEFGHIJ ")},  // ten characters keep their space
        {"Motor2 EqU 9", Found(9, "Motor2 ")},
        {"X EQU 5 ; comment", SKIPPED},    // ";" at 9
        {"AB equ 4 ;", SKIPPED},           // ";" at 10
        {"AB equ 4  ;", Found(4, "AB ")},  // ";" at 11
        {"COUNTER    equ 12 ; total", Found(12, "COUNTER ")},
        {"; MOTOR equ 5", SKIPPED},
        {"LOAD MOTOR1", SKIPPED},
        {"MOTOR equ 1234", Found(123, "MOTOR ")},  // only three characters count
        {"A equ 12h", Found(12, "A ")},
        {"A equ 1 2", Found(12, "A ")},
        {"A equ +7", Found(7, "A ")},
        {"A equ &HF", Found(15, "A ")},
        {"A equ &hb", Found(11, "A ")},
        {"A equ 1.5", Found(2, "A ")},  // halves go to the even neighbour
        {"A equ 2.5", Found(2, "A ")},
        {"A equ 0.5", Found(0, "A ")},
        {"A equ 2.6", Found(3, "A ")},
        {"A equ 5E1", Found(50, "A ")},
        {"A equ 3D2", Found(300, "A ")},
        {"A equ 1E", Found(1, "A ")},
        {"A equ -.4", Found(0, "A ")},
        {"A equ", Found(0, "A ")},
        {"A equ xyz", Found(0, "A ")},
        {"NAME\tequ\t5", Found(0, "")},  // no space: no name, the value from "E\te"
        {"  INDENTED equ 5", Found(0, "")},
        {"LD frequency", Found(0, "LD ")},  // "equ" inside a word
        {"MOTOR\xD1 equ 3", Found(3, "MOTOR\xD1 ")},
        {"X equ 999", RANGE},
        {"X equ 581", RANGE},
        {"X equ 580", Found(580, "X ")},
        {"X equ -5", RANGE},
        {"X equ 9E9", RANGE},
        {"XEQU 5", SHORT_LINE},
        {"X equ", Found(0, "X ")},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(ScanEquLine(c.line), c.expected) << c.line;
}

TEST(ProgramLines, EndAtCrLfOrALoneCrButNotAtALoneLf) {
    EXPECT_EQ(ProgramLines("a\r\nb\rc\nd\r\n"), (std::vector<std::string>{"a", "b", "c\nd"}));
    EXPECT_EQ(ProgramLines("a\r\r\nlast"), (std::vector<std::string>{"a", "", "last"}));
    EXPECT_EQ(ProgramLines(""), std::vector<std::string>{});
}

TEST(ExtractEquNames, StartsFromBlankEntriesAndStopsAtTheFirstBadLine) {
    const EquExtraction good = ExtractEquNames("A equ 5\r\nB equ 6\r\n; C equ 7\r\nD equ 5\r\n");
    ASSERT_FALSE(good.error);
    EXPECT_EQ(good.names[5], "D ");  // a later line wins
    EXPECT_EQ(good.names[6], "B ");
    EXPECT_EQ(good.names[7], Spaces11());
    EXPECT_EQ(good.names[580], Spaces11());

    const EquExtraction bad = ExtractEquNames("A equ 5\r\nB equ 6\r\nC equ 999\r\nD equ 8\r\n");
    EXPECT_EQ(bad.error, EquError::AddressRange);
    EXPECT_EQ(bad.failedLine, 3);
    EXPECT_EQ(ExtractEquNames("A equ 5\rXEQU 1\r").error, EquError::ShortEquLine);
}

// --- EQU files ---

TEST(EquFile, RoundTripKeepsEveryNameAndItsBytes) {
    EquNames names;
    names[0] = "MOTOR1 ";
    names[1] = "A\xD1O, \"dos\"";  // 8-bit bytes, a comma and quotes pass as they are
    names[2] = "";
    names[576] = "ULTIMO";
    names[577] = "NOT IN FILE";
    const std::string bytes = EncodeEquFile(names);
    EXPECT_EQ(bytes.substr(0, 23), "MOTOR1 \r\nA\xD1O, \"dos\"\r\n\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "ULTIMO\r\n");
    EXPECT_EQ(bytes.size(), 7 + 10 + 6 + 577 * 2);

    const EquFileDecoding decoded = DecodeEquFile(bytes);
    ASSERT_TRUE(decoded.complete);
    for (int k = 0; k < EQU_FILE_LINES; ++k) EXPECT_EQ(decoded.names[k], names[k]) << k;
}

TEST(EquFile, ANameNeverSpansLines) {
    EquNames names;
    names[3] = "TWO\r\nLINES";
    const EquFileDecoding decoded = DecodeEquFile(EncodeEquFile(names));
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.names[3], "TWO  LINES");
    EXPECT_EQ(decoded.names[4], "");
}

std::string Lines(int count, const std::string& name, const char* end = "\r\n") {
    std::string out;
    for (int k = 0; k < count; ++k) out += name + std::to_string(k) + end;
    return out;
}

TEST(EquFile, ReadsExactly577NamesSkippingLeadingSpaces) {
    const EquFileDecoding shortFile = DecodeEquFile(Lines(576, "N"));
    EXPECT_FALSE(shortFile.complete);
    EXPECT_EQ(shortFile.linesRead, 576);

    const EquFileDecoding longFile = DecodeEquFile(Lines(600, "   N"));
    ASSERT_TRUE(longFile.complete);
    EXPECT_EQ(longFile.names[0], "N0");
    EXPECT_EQ(longFile.names[576], "N576");

    // Written elsewhere: lone LF ends, last line unterminated.
    std::string unix = Lines(576, "U", "\n") + "U576";
    const EquFileDecoding unixFile = DecodeEquFile(unix);
    ASSERT_TRUE(unixFile.complete);
    EXPECT_EQ(unixFile.names[576], "U576");
    EXPECT_FALSE(DecodeEquFile("").complete);
}

// --- File names ---

TEST(FileNames, AcceptBothSeparatorsAndCutAtTheFirstDot) {
    const std::pair<const char*, const char*> names[] = {
        {"/home/op/PROG.PRG", "PROG.PRG"}, {"C:\\PLC\\PROG.PRG", "PROG.PRG"}, {"PROG", "PROG"}, {"/a/", ""}};
    for (const auto& [path, name] : names) EXPECT_EQ(FileNameOnly(path), name) << path;
    const std::pair<const char*, const char*> dots[] = {
        {"PROG.PRG", "PROG."}, {"A.B.C", "A."}, {"PROG", "PROG"}, {"*.equ", "*."}};
    for (const auto& [name, cut] : dots) EXPECT_EQ(NameUpToDot(name), cut) << name;
    EXPECT_EQ(DialogDirectory("C:\\PLC\\   "), "C:/PLC/");
    EXPECT_EQ(DialogDirectory("/home/op/back\\slash/  "), "/home/op/back\\slash/");
}

// --- The operations through the application ---

class EquTest : public AppFixture {
protected:
    EquTest() {
        app.Start();
        namesRewritten =
            app.mainForm.view.namesRewritten.connect([this](int p) { refreshedLists.push_back(p); });
    }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = directory + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string& cell(int p, int row, int col) {
        return app.mainForm.controls.panels[p].grDatos.at(row, col);
    }
    void moveTo(int p, int base) {
        app.mainForm.addressing.SetAddressText(p, std::to_string(base));
        app.mainForm.addressing.ApplyAddress(p);
    }
    const std::string& lastMessage() const { return desktop.messages.back().text; }

    EquNames& names = app.files.equNames;
    std::vector<int> refreshedLists;
    Connection namesRewritten;
};

TEST_F(EquTest, ExtractingARealProgramFillsTheNameColumns) {
    moveTo(1, 96);
    moveTo(2, 192);
    refreshedLists.clear();
    desktop.fileAnswers.push_back(std::string(VISOR_SOURCE_DIR) + "/tests/unit/fixtures/planta.prg");
    app.ExtractEqus();
    EXPECT_TRUE(refreshedLists.empty());  // an extraction leaves the binding lists alone

    ASSERT_EQ(desktop.fileDialogs.size(), 1u);
    const FileDialogShown& shown = desktop.fileDialogs[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.request.title, "Extracción de EQUs");
    EXPECT_EQ(shown.request.filter, "Programas PLC *.prg|*.prg|Todos los archivos *.*|*.*");
    EXPECT_EQ(shown.request.directory, directory + "/");
    EXPECT_TRUE(desktop.messages.empty());

    EXPECT_EQ(app.settings.lastFileName, "planta.prg");
    EXPECT_EQ(app.settings.lastDirectory, std::string(VISOR_SOURCE_DIR) + "/tests/unit/fixtures/");
    EXPECT_EQ(cell(0, 0, 4), "Equ");
    EXPECT_EQ(cell(0, 1, 4), "");  // the tab-separated jumps blank entry 0
    EXPECT_EQ(cell(0, 2, 4), Spaces11());
    EXPECT_EQ(cell(0, 10, 4), "FLAG_A ");
    EXPECT_EQ(cell(0, 13, 4), "flag_b ");
    EXPECT_EQ(cell(0, 16, 4), Spaces11());
    EXPECT_EQ(cell(1, 5, 4), "MOTOR1 ");       // 96 + 4
    EXPECT_EQ(cell(1, 13, 4), "SALIDA_AUX ");  // a lone CR ends a line
    EXPECT_EQ(cell(1, 14, 4), "RESERVA ");
    EXPECT_EQ(cell(2, 9, 4), "CONTADOR_PI");
    EXPECT_EQ(names[16], "PULS_MARCHA");
    EXPECT_EQ(names[40], "A\xD1O ");  // the table keeps the file's bytes
    EXPECT_EQ(names[30], "TEMP_HORNO ");
    EXPECT_EQ(names[301], "HORAS ");
    moveTo(0, 32);
    EXPECT_EQ(cell(0, 9, 4), "AÑO ");  // shown decoded
}

TEST_F(EquTest, AFailedExtractionKeepsTheNamesTheUserHad) {
    names[5] = "KEEP";
    app.mainForm.view.FillEquColumn(0);
    const std::string bad = write("bad.prg", "A equ 1\r\nB equ 2\r\n\r\nC equ 999\r\n");
    const std::string missing = directory + "/missing.prg";
    for (const std::string& path : {bad, missing}) {
        desktop.fileAnswers.push_back(path);
        app.ExtractEqus();
    }
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text,
              "Error Nº9. Dirección fuera del rango 0 a 580 en la línea 4 de bad.prg");
    EXPECT_EQ(desktop.messages[0].style, MB_ICON_EXCLAMATION);
    EXPECT_EQ(desktop.messages[0].title, "Error");
    EXPECT_EQ(desktop.messages[1].text, "Error Nº53. No se puede abrir el archivo: " + missing);
    EXPECT_EQ(names[5], "KEEP");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(cell(0, 6, 4), "KEEP");

    // The extraction dialog starts with the name the dialog last held.
    desktop.fileAnswers.push_back(std::nullopt);
    app.ExtractEqus();
    EXPECT_EQ(desktop.fileDialogs.back().request.fileName, "missing.prg");
    EXPECT_EQ(names[5], "KEEP");
    EXPECT_EQ(desktop.messages.size(), 2u);
}

TEST_F(EquTest, SaveClearAndLoadRestoreTheTable) {
    // The dialogs' preset names follow the last file chosen.
    struct Preset {
        const char* lastFileName;
        const char* saveName;
    };
    for (const Preset& p :
         {Preset{"*.equ", "*.equ"}, Preset{"PROG.PRG   ", "PROG.equ"}, Preset{"PROG", "PROGequ"}}) {
        app.settings.lastFileName = p.lastFileName;
        app.SaveEqus();  // cancelled
        EXPECT_EQ(desktop.fileDialogs.back().request.fileName, p.saveName);
    }
    EXPECT_EQ(desktop.fileDialogs.back().request.title, "Salvar EQUs");
    EXPECT_TRUE(desktop.fileDialogs.back().save);

    names[0] = "CERO ";
    names[100] = "MOTOR1 ";
    names[576] = "LAST";
    names[577] = "EXTRA";
    const std::string path = write("plant.equ", "old content that is longer than nothing");
    desktop.fileAnswers.push_back(path);
    app.SaveEqus();
    const std::string saved = read(path);
    EXPECT_EQ(saved, EncodeEquFile(names));
    EXPECT_EQ(saved.substr(0, 7), "CERO \r\n");
    EXPECT_EQ(app.settings.lastFileName, "plant.equ");
    EXPECT_EQ(app.settings.lastDirectory, directory + "/");

    app.mainForm.view.FillEquColumn(0);
    app.EraseEqus();
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[576], "");
    EXPECT_EQ(names[577], "EXTRA");
    EXPECT_EQ(cell(0, 1, 4), "CERO ");  // not redrawn

    desktop.fileAnswers.push_back(path);
    app.LoadEqus();
    const FileDialogShown& load = desktop.fileDialogs.back();
    EXPECT_FALSE(load.save);
    EXPECT_EQ(load.request.fileName, "plant.equ");
    EXPECT_EQ(load.request.filter, "EQUs *.equ|*.equ|Todos los archivos *.*|*.*");
    EXPECT_EQ(names[0], "CERO ");
    EXPECT_EQ(names[100], "MOTOR1 ");
    EXPECT_EQ(names[576], "LAST");
    EXPECT_EQ(refreshedLists, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(EquTest, AShortEquFileChangesNothing) {
    names[3] = "KEEP";
    const std::string path = write("short.equ", Lines(300, "N"));
    desktop.fileAnswers.push_back(path);
    app.LoadEqus();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(lastMessage(),
              "Error Nº62. El archivo de EQUs termina antes de los 577 nombres: short.equ tiene 300 líneas");
    EXPECT_EQ(names[3], "KEEP");
    EXPECT_EQ(names[0], "");
    EXPECT_TRUE(refreshedLists.empty());
}

TEST_F(EquTest, AFailedSaveSaysWhy) {
    const std::string noFolder = directory + "/no/such/folder/x.equ";
    desktop.fileAnswers.push_back(noFolder);
    app.SaveEqus();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(lastMessage().rfind("Error Nº75. No se pudo escribir el archivo: ", 0), 0u) << lastMessage();
}

// "Ñandú €" as the table keeps it: code page 1252 bytes.
const std::string NANDU_CP1252 = std::string("\xD1") + "and\xFA \x80";

TEST_F(EquTest, ClickingANameCellRenamesItsAddress) {
    moveTo(1, 48);
    names[51] = "OLD ";
    app.mainForm.view.FillEquColumn(1);
    desktop.answers.push_back("Ñandú €");
    app.mainForm.GridClicked(1, 4, 4);
    ASSERT_EQ(desktop.inputs.size(), 1u);
    EXPECT_EQ(desktop.inputs[0].prompt,
              "Este es el nombre de la variable Nº51. Escriba un nombre nuevo o Cancel para abortar");
    EXPECT_EQ(desktop.inputs[0].title, "Modificar");
    EXPECT_EQ(desktop.inputs[0].defaultAnswer, "OLD ");
    EXPECT_EQ(names[51], NANDU_CP1252);
    EXPECT_EQ(cell(1, 4, 4), "Ñandú €");
    EXPECT_EQ(refreshedLists.back(), 1);

    // A cancel changes nothing and leaves the current cell in the address column.
    const std::size_t lists = refreshedLists.size();
    app.mainForm.GridClicked(1, 4, 4);
    EXPECT_EQ(desktop.inputs.back().defaultAnswer, "Ñandú €");
    EXPECT_EQ(names[51], NANDU_CP1252);
    EXPECT_EQ(app.mainForm.controls.panels[1].grDatos.col, 0);
    EXPECT_EQ(refreshedLists.size(), lists);
}

TEST_F(EquTest, RowsWithoutAnAddressAndOtherColumnsAskNothing) {
    moveTo(0, 576);  // word region: every other "Dir" cell is blank
    ASSERT_EQ(cell(0, 2, 0), "");
    app.mainForm.GridClicked(0, 2, 4);
    app.mainForm.GridClicked(0, 0, 4);  // header row
    app.mainForm.GridClicked(1, 0, 4);
    app.mainForm.GridClicked(1, 3, 3);
    EXPECT_TRUE(desktop.inputs.empty());
    EXPECT_EQ(names[0], "");

    desktop.answers.push_back("PALABRA");
    app.mainForm.GridClicked(0, 1, 4);  // word 512
    EXPECT_EQ(names[512], "PALABRA");
    EXPECT_EQ(cell(0, 1, 4), "PALABRA");
}

}  // namespace
}  // namespace visor::test
