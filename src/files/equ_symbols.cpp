#include "files/equ_symbols.h"

#include <cmath>
#include <cstdint>

#include "files/file_names.h"
#include "platform/stored_files.h"
#include "shared/cp1252_text.h"

namespace visor {

namespace {

constexpr const char* EQU_FILTER = "EQUs *.equ|*.equ|Todos los archivos *.*|*.*";
constexpr const char* PROGRAM_FILTER = "Programas PLC *.prg|*.prg|Todos los archivos *.*|*.*";
constexpr int NAME_COLUMN = 4;
constexpr int ADDRESS_COLUMN = 0;

std::string TrimLeadingSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string AsciiLower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexDigit(char ch) {
    if (IsDigit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> ProgramLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            current += bytes[i];
            continue;
        }
        lines.push_back(current);
        current.clear();
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

double ReadNumberPrefix(const std::string& text) {
    std::string s;
    for (const char ch : text)
        if (ch != ' ') s += ch;
    std::size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
        double value = 0;
        for (i = 2; i < s.size() && HexDigit(s[i]) >= 0; ++i) value = value * 16 + HexDigit(s[i]);
        return value;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double digits = 0;
    int scale = 0;  // power of ten the digits are to be multiplied by
    bool anyDigit = false;
    for (; i < s.size() && IsDigit(s[i]); ++i, anyDigit = true) digits = digits * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i, anyDigit = true) {
            digits = digits * 10 + (s[i] - '0');
            --scale;
        }
    }
    if (!anyDigit) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        int exponent = 0;
        bool anyExponentDigit = false;
        for (; j < s.size() && IsDigit(s[j]); ++j, anyExponentDigit = true)
            if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
        if (anyExponentDigit) scale += negativeExponent ? -exponent : exponent;
    }
    // Dividing by an exact power of ten keeps "2.5" exactly 2.5, so its rounding is exact too.
    const double value = scale >= 0 ? digits * std::pow(10.0, scale) : digits / std::pow(10.0, -scale);
    return negative ? -value : value;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

EquScan ScanEquLine(const std::string& line) {
    const bool hasEqu = AsciiLower(line).find("equ") != std::string::npos;
    const auto semicolon = line.find(';');
    // A ";" before the 11th character makes the line a comment (or code with one).
    const bool earlyComment = semicolon != std::string::npos && semicolon + 1 < 11;
    if (!hasEqu || earlyComment) return {};

    const auto space = line.find(' ');
    const std::string name = space == std::string::npos ? std::string() : line.substr(0, space + 1);
    std::string rest = TrimLeadingSpaces(space == std::string::npos ? line : line.substr(space + 1));
    if (rest.size() < 3) return {EquScan::ShortLine, 0, {}};
    rest = TrimLeadingSpaces(rest.substr(3));  // the three characters of the keyword
    const double value = RoundHalfEven(ReadNumberPrefix(rest.substr(0, 3)));
    if (!(value >= 0 && value < EQU_NAME_COUNT)) return {EquScan::AddressRange, 0, {}};
    return {EquScan::Found, static_cast<int>(value), TrimLeadingSpaces(name).substr(0, EQU_EXTRACTED_LENGTH)};
}

void ClearEquNames(EquNames& names) { names.fill(std::string(EQU_EXTRACTED_LENGTH, ' ')); }

EquExtraction ExtractEquNames(const std::string& programBytes) {
    EquExtraction result;
    ClearEquNames(result.names);
    const std::vector<std::string> lines = ProgramLines(programBytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const EquScan scan = ScanEquLine(lines[i]);
        if (scan.kind == EquScan::Found) {
            result.names[scan.address] = scan.name;
        } else if (scan.kind != EquScan::Skipped) {
            result.error =
                scan.kind == EquScan::AddressRange ? EquError::AddressRange : EquError::ShortEquLine;
            result.failedLine = static_cast<int>(i) + 1;
            break;
        }
    }
    return result;
}

std::string EncodeEquFile(const EquNames& names) {
    std::string out;
    for (int k = 0; k < EQU_FILE_LINES; ++k) {
        for (const char ch : names[k]) out += (ch == '\r' || ch == '\n') ? ' ' : ch;
        out += "\r\n";
    }
    return out;
}

EquFileDecoding DecodeEquFile(const std::string& bytes) {
    EquFileDecoding result;
    std::size_t start = 0;
    while (start < bytes.size() && result.linesRead < EQU_FILE_LINES) {
        auto end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        result.names[result.linesRead++] = TrimLeadingSpaces(bytes.substr(start, end - start));
        start = end;
        if (start < bytes.size() && bytes[start] == '\r') ++start;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
    result.complete = result.linesRead == EQU_FILE_LINES;
    return result;
}

std::string EquErrorMessage(EquError error, const std::string& detail) {
    for (const EquErrorText& entry : EQU_ERROR_TEXTS)
        if (entry.error == error)
            return "Error Nº" + std::to_string(entry.number) + ". " + entry.description + detail;
    return "Error. " + detail;
}

EquSymbols::EquSymbols(EquNames& names, AppSettings& settings, Desktop& desktop)
    : names_(names), settings_(settings), desktop_(desktop) {}

void EquSymbols::rememberChoice(const std::string& path) {
    settings_.lastFileName = FileNameOnly(path);
    const std::size_t nameLength = TrimTrailingSpaces(settings_.lastFileName).size();
    settings_.lastDirectory = path.substr(0, path.size() - nameLength);
    dialogFileName_ = settings_.lastFileName;
}

void EquSymbols::showError(EquError error, const std::string& detail) {
    desktop_.messageBox(EquErrorMessage(error, detail), MB_ICON_EXCLAMATION, "Error");
}

std::optional<std::string> EquSymbols::readChosenFile(const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (FileExists(path)) bytes = ReadWholeFile(path);
    if (!bytes) {
        showError(EquError::CannotOpen, ": " + path);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

bool EquSymbols::ExtractEqus() {
    const auto path = desktop_.openFileDialog(
        {"Extracción de EQUs", PROGRAM_FILTER, DialogDirectory(settings_.lastDirectory), dialogFileName_});
    if (!path) return false;
    rememberChoice(*path);
    const auto bytes = readChosenFile(*path);
    if (!bytes) return false;
    EquExtraction extraction = ExtractEquNames(*bytes);
    if (extraction.error) {
        showError(*extraction.error,
                  " en la línea " + std::to_string(extraction.failedLine) + " de " + FileNameOnly(*path));
        return false;
    }
    names_ = extraction.names;
    return true;
}

void EquSymbols::SaveEquFile() {
    dialogFileName_ = NameUpToDot(TrimTrailingSpaces(settings_.lastFileName)) + "equ";
    const auto path = desktop_.saveFileDialog(
        {"Salvar EQUs", EQU_FILTER, DialogDirectory(settings_.lastDirectory), dialogFileName_});
    if (!path) return;
    rememberChoice(*path);
    const std::string text = EncodeEquFile(names_);
    std::string error;
    if (!ReplaceFileContent(*path, std::vector<std::uint8_t>(text.begin(), text.end()), false, error))
        showError(EquError::CannotWrite, ": " + error);
}

bool EquSymbols::LoadEquFile() {
    dialogFileName_ = TrimTrailingSpaces(settings_.lastFileName);
    const auto path = desktop_.openFileDialog(
        {"Carga de EQUs", EQU_FILTER, DialogDirectory(settings_.lastDirectory), dialogFileName_});
    if (!path) return false;
    rememberChoice(*path);
    const auto bytes = readChosenFile(*path);
    if (!bytes) return false;
    const EquFileDecoding decoded = DecodeEquFile(*bytes);
    if (!decoded.complete) {
        showError(EquError::ShortEquFile,
                  ": " + FileNameOnly(*path) + " tiene " + std::to_string(decoded.linesRead) + " líneas");
        return false;
    }
    std::copy(decoded.names.begin(), decoded.names.end(), names_.begin());
    return true;
}

void EquSymbols::EraseEqus() { std::fill(names_.begin(), names_.begin() + EQU_FILE_LINES, std::string()); }

bool EquSymbols::RenameEqu(PanelGrid& grid) {
    if (grid.row < 1 || grid.row >= PanelGrid::rows || grid.col != NAME_COLUMN) return false;
    // The word region leaves every other "Dir" cell blank: such a row has no address to rename.
    const std::string& address = grid.at(grid.row, ADDRESS_COLUMN);
    if (address.empty() || address.size() > 3) return false;
    int n = 0;
    for (const char ch : address) {
        if (!IsDigit(ch)) return false;
        n = n * 10 + (ch - '0');
    }
    if (n >= EQU_NAME_COUNT) return false;
    const std::string answer = desktop_.inputBox("Este es el nombre de la variable Nº" + std::to_string(n) +
                                                     ". Escriba un nombre nuevo o Cancel para abortar",
                                                 "Modificar", Cp1252ToUtf8(names_[n]));
    if (answer.empty()) {
        grid.col = ADDRESS_COLUMN;
        return false;
    }
    names_[n] = Utf8ToCp1252(answer);
    grid.at(grid.row, NAME_COLUMN) = Cp1252ToUtf8(names_[n]);
    return true;
}

}  // namespace visor
