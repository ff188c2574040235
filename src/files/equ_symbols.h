// The symbolic names of controller byte addresses (the EQU table): extracted from controller
// program files (*.prg), saved to and loaded from EQU files (*.equ), cleared, and renamed one at a
// time from a panel's "Equ" column. The scanner and the EQU file codec are pure functions on
// bytes; EquSymbols runs the dialogs around them and puts a table in place only when its file was
// read to the end, so a failure always leaves the names the user had.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/equ_errors.h"
#include "monitor/main_window_controls.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

constexpr int EQU_FILE_LINES = 577;       // entries 0..576 go to and come from EQU files
constexpr int EQU_EXTRACTED_LENGTH = 11;  // extraction keeps at most this many characters of a name

// --- Extraction from program files ---

// The lines of a program file: a line ends at CR LF or at a lone CR; a lone LF stays inside the line.
std::vector<std::string> ProgramLines(const std::string& bytes);

// What one program line gives.
struct EquScan {
    enum Kind { Skipped, Found, AddressRange, ShortLine } kind = Skipped;
    int address = 0;   // Found: the entry the line names
    std::string name;  // Found: the stored name (at most 11 characters, a trailing space kept)
    bool operator==(const EquScan&) const = default;
};
EquScan ScanEquLine(const std::string& line);

// The number at the start of `text` as the old BASIC reads it: spaces ignored, optional sign,
// digits, fraction and exponent (E or D), or "&H" and hexadecimal digits; 0 without digits.
double ReadNumberPrefix(const std::string& text);
// To the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Every entry 0..580 becomes 11 spaces.
void ClearEquNames(EquNames& names);

struct EquExtraction {
    EquNames names;  // complete only when `error` is empty
    std::optional<EquError> error;
    int failedLine = 0;  // 1-based
};
// A whole program file scanned into a fresh table (cleared as ClearEquNames does).
EquExtraction ExtractEquNames(const std::string& programBytes);

// --- EQU files ---

using EquFileNames = std::array<std::string, EQU_FILE_LINES>;

// Entries 0..576, one per line, each followed by CR LF. A name never spans lines: a CR or LF inside
// a name is written as a space.
std::string EncodeEquFile(const EquNames& names);
struct EquFileDecoding {
    EquFileNames names;
    bool complete = false;  // false: the file ended before its 577th name
    int linesRead = 0;
};
// One name per line (lines end at CR LF, CR or LF), spaces at the start of a line skipped, lines
// after the 577th ignored.
EquFileDecoding DecodeEquFile(const std::string& bytes);

// --- The operations behind the "E&QUs" menu and the name column ---

class EquSymbols {
public:
    EquSymbols(EquNames& names, AppSettings& settings, Desktop& desktop);

    // "E&xtraer de archivo": true when a program file was read to its end and its names replaced
    // the table (the caller then redraws the "Equ" columns).
    bool ExtractEqus();
    // "&Salvar EQUs".
    void SaveEquFile();
    // "&Carga EQUs": true when 577 names were read and replaced entries 0..576.
    bool LoadEquFile();
    // "&Borrar EQUs": entries 0..576 emptied, 577..580 kept; nothing is redrawn.
    void EraseEqus();
    // A click on the "Equ" column of `grid` (its current cell) outside edit mode: asks for a new
    // name for the address in the row's "Dir" cell. True when a name was changed, and the cell
    // shows it; a header row or a row without an address asks nothing.
    bool RenameEqu(PanelGrid& grid);

private:
    // A path chosen in a dialog becomes lastFileName and lastDirectory.
    void rememberChoice(const std::string& path);
    std::optional<std::string> readChosenFile(const std::string& path);
    void showError(EquError error, const std::string& detail);

    EquNames& names_;
    AppSettings& settings_;
    Desktop& desktop_;
    // The file name the dialog last held: the extraction dialog starts with it.
    std::string dialogFileName_;
};

}  // namespace visor
