// The recording's file format, as pure functions from the program's values to bytes. CSV by
// RFC 4180 in UTF-8 with a byte-order mark, fields separated by ";" and lines ending in CR LF:
// a spreadsheet set up for Spanish (where "," is the decimal comma) splits ";" into columns
// without asking, and LibreOffice Calc offers ";" in its import dialog; the mark tells both that
// the accents are UTF-8.
//
// One file per panel. A file starts with the mark and a header line; a new header line follows
// whenever the meaning of the value columns changes (the panel's address, its number formats or
// the names of its addresses); the controller's identifier is a column of every row. A row holds
// the time of the read (ISO 8601, milliseconds and the offset from UTC), the panel, the
// controller, the address of the first byte, whether the read was good (or in doubt: a reply that
// named another controller or block), and the values, from the reading (reading/panel_reading.h):
// in the byte region the 16 bytes as the panel's "byte" column shows them, in the word region its
// 8 words as its "Word" column shows them, a marked row empty. A failed read has no values. A value
// shown in hexadecimal is written "0x2A", "0x1E05": a spreadsheet keeps that as text, where it
// would read "20" as twenty and "1E05" as 100000.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "reading/panel_reading.h"
#include "shared/equ_names.h"

namespace visor {

constexpr char CSV_SEPARATOR = ';';
constexpr const char* CSV_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A field as CSV writes it: in double quotes, its own quotes doubled, when it holds the separator,
// a comma or a tab (the separators a spreadsheet's import dialog offers ticked), a quote, a line
// break or blanks at either end.
std::string RecordCsvField(const std::string& text);
// The fields joined by the separator, ended by CR LF.
std::string RecordCsvLine(const std::vector<std::string>& fields);

// Days since 1970-01-01 of a civil date (month 1..12).
long long DaysFromCivil(long long y, unsigned m, unsigned d);

// A moment in the local time of the place, to the millisecond.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    int offsetMinutes = 0;  // local time minus UTC
};
LocalTime ToLocalTime(long long utcMs, int offsetMinutes);
// "2026-12-24T15:15:00.123+01:00".
std::string IsoTimestamp(const LocalTime& t);
// "20261224", the day a file belongs to.
std::string DayStamp(const LocalTime& t);
// The name of a file opened at `utc` (a time in UTC, offset 0) for a panel (0..2, or the writes'
// file RECORD_WRITES_FILE) read over the line `line` ("COM2"): "visor-20261224-141500Z-COM2-panel1.csv" at
// attempt 0, then
// "...-panel1_2.csv", "...-panel1_3.csv" for the names tried after it, each sorting right after
// the one before. In UTC (the "Z") so that the names sort by time across a change of summer time;
// with the line, so that two programs recording into one folder never share a file (one line is
// open in one program at a time).
std::string RecordFileName(const LocalTime& utc, const std::string& line, int panel, int attempt);
// The offset from UTC of the system's local time at `utcMs`, in minutes.
int SystemUtcOffsetMinutes(long long utcMs);

// The file of the writes from the broker, given in the place of a panel to RecordFileName:
// "visor-20261224-141500Z-COM2-escrituras.csv".
constexpr int RECORD_WRITES_FILE = 3;

// A request of the broker to write a name, as it was answered (publish/broker_writes.h): one line
// of the writes' file, beside the panels' files, with columns of its own.
struct RecordedWrite {
    long long wallClockMs = 0;          // when it was answered
    std::string name;                   // UTF-8
    int controller = -1;                // where it was to be written; -1 before its name was found
    int address = -1;                   // of its (first) byte
    int word = -1;                      // the word number, for a word of the word region
    std::optional<long long> value;     // the value asked for, when it was a number
    std::string result;                 // WRITE_DONE, WRITE_REFUSED or WRITE_FAILED
    std::optional<long long> readBack;  // the value read back after the write
    std::string reason;                 // why it was refused or failed, in Spanish
    std::string id;                     // the sender's own
};
extern const char* const WRITE_DONE;     // "escrita"
extern const char* const WRITE_REFUSED;  // "rechazada"
extern const char* const WRITE_FAILED;   // "fallida"
// "Fecha y hora;Nombre;Controlador;Dirección;Palabra;Valor;Resultado;Leído;Motivo;Id"
std::string WritesHeaderLine();
std::string WriteLine(const LocalTime& t, const RecordedWrite& write);

// The header line of a panel's value columns: each headed by its address (or word number) and
// the name of that address where one is set, "(hex)" when shown in hexadecimal.
std::string HeaderLine(const PanelReading& reading);
// What HeaderLine is made from: readings with the same inputs have the same header line, so that
// it need not be made again for every read.
struct HeaderInputs {
    int base = -1;
    bool words = false;
    bool hex = false;
    std::array<std::string, 16> names{};
};
HeaderInputs HeaderInputsOf(const PanelReading& reading);
bool SameHeaderInputs(const HeaderInputs& inputs, const PanelReading& reading);
// The line of a reading at `t`: its values when it is good, none when it failed.
std::string ReadLine(const LocalTime& t, const PanelReading& reading);
// The texts of the good, the doubtful and the failed read in the column "Lectura".
extern const char* const READ_GOOD;
extern const char* const READ_DOUBTFUL;
extern const char* const READ_FAILED;

// True when the end of a file (its last bytes) closes its last line: empty, or ending in CR LF
// with no NUL bytes a power cut may leave behind. A file that fails this is not appended to.
bool EndsWithWholeLine(const std::string& tail);

}  // namespace visor
