#include "record/record_csv.h"

#include <ctime>
#include <string_view>

#include "forms/text_rules.h"
#include "reading/cell_texts.h"
#include "shared/cp1252_text.h"

namespace visor {

const char* const READ_GOOD = "válida";
const char* const READ_DOUBTFUL = "dudosa";
const char* const READ_FAILED = "fallida";
const char* const WRITE_DONE = "escrita";
const char* const WRITE_REFUSED = "rechazada";
const char* const WRITE_FAILED = "fallida";

namespace {

constexpr long long MS_PER_DAY = 86400000LL;

// A civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

// `value` in decimal, with zeros before it to `digits` characters in all (as printf's "%0*d").
void AppendPadded(std::string& text, long long value, int digits) {
    char reversed[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) {
        text += '-';
        --digits;
    }
    for (int pad = digits - n; pad > 0; --pad) text += '0';
    while (n > 0) text += reversed[--n];
}

std::string Padded(int value, int digits) {
    std::string text;
    AppendPadded(text, value, digits);
    return text;
}

// Appends `text` as one field, quoted only when it must be (RecordCsvField).
void AppendField(std::string& line, std::string_view text) {
    const bool quoted = text.find_first_of(";,\t\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

void AppendIsoTimestamp(std::string& text, const LocalTime& t) {
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    AppendPadded(text, t.year, 4);
    text += '-';
    AppendPadded(text, t.month, 2);
    text += '-';
    AppendPadded(text, t.day, 2);
    text += 'T';
    AppendPadded(text, t.hour, 2);
    text += ':';
    AppendPadded(text, t.minute, 2);
    text += ':';
    AppendPadded(text, t.second, 2);
    text += '.';
    AppendPadded(text, t.millisecond, 3);
    text += t.offsetMinutes < 0 ? '-' : '+';
    AppendPadded(text, offset / 60, 2);
    text += ':';
    AppendPadded(text, offset % 60, 2);
}

}  // namespace

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::string RecordCsvField(const std::string& text) {
    const bool quoted = text.find_first_of(";,\t\"\r\n") != std::string::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string RecordCsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += CSV_SEPARATOR;
        line += RecordCsvField(fields[i]);
    }
    return line + "\r\n";
}

LocalTime ToLocalTime(long long utcMs, int offsetMinutes) {
    const long long localMs = utcMs + offsetMinutes * 60000LL;
    long long days = localMs / MS_PER_DAY;
    long long inDay = localMs % MS_PER_DAY;
    if (inDay < 0) {
        inDay += MS_PER_DAY;
        --days;
    }
    LocalTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(inDay / 3600000);
    t.minute = static_cast<int>(inDay / 60000 % 60);
    t.second = static_cast<int>(inDay / 1000 % 60);
    t.millisecond = static_cast<int>(inDay % 1000);
    t.offsetMinutes = offsetMinutes;
    return t;
}

std::string IsoTimestamp(const LocalTime& t) {
    std::string text;
    AppendIsoTimestamp(text, t);
    return text;
}

std::string DayStamp(const LocalTime& t) {
    std::string text;
    AppendPadded(text, t.year, 4);
    AppendPadded(text, t.month, 2);
    AppendPadded(text, t.day, 2);
    return text;
}

std::string RecordFileName(const LocalTime& utc, const std::string& line, int panel, int attempt) {
    return "visor-" + DayStamp(utc) + "-" + Padded(utc.hour, 2) + Padded(utc.minute, 2) +
           Padded(utc.second, 2) + "Z-" + line +
           (panel == RECORD_WRITES_FILE ? std::string("-escrituras") : "-panel" + Decimal(panel + 1)) +
           (attempt > 0 ? "_" + Decimal(attempt + 1) : std::string()) + ".csv";
}

int SystemUtcOffsetMinutes(long long utcMs) {
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
#if defined(_WIN32)
    if (localtime_s(&local, &seconds) != 0) return 0;
#else
    if (!localtime_r(&seconds, &local)) return 0;
#endif
    // The local calendar time read as if it were UTC, minus the moment itself.
    const long long asUtc = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                          static_cast<unsigned>(local.tm_mday)) *
                                86400LL +
                            local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    return static_cast<int>((asUtc - static_cast<long long>(seconds)) / 60);
}

std::string HeaderLine(const PanelReading& reading) {
    std::vector<std::string> fields = {"Fecha y hora", "Panel", "Controlador", "Dirección", "Lectura"};
    const bool words = reading.format.wordRegion;
    const char* hex = (words ? reading.format.wordHex : reading.format.byteHex) ? " (hex)" : "";
    for (int r = 1; r <= 16; r += words ? 2 : 1) {
        std::string heading = AddressCellText(reading.base, r);
        // Names are kept by byte address; word numbers have none.
        if (!words && !reading.names[r - 1].empty()) heading += " " + reading.names[r - 1];
        fields.push_back(heading + hex);
    }
    return RecordCsvLine(fields);
}

bool SameHeaderInputs(const HeaderInputs& inputs, const PanelReading& reading) {
    const bool words = reading.format.wordRegion;
    return inputs.base == reading.base && inputs.words == words &&
           inputs.hex == (words ? reading.format.wordHex : reading.format.byteHex) &&
           inputs.names == reading.names;
}

HeaderInputs HeaderInputsOf(const PanelReading& reading) {
    const bool words = reading.format.wordRegion;
    return {reading.base, words, words ? reading.format.wordHex : reading.format.byteHex, reading.names};
}

// Made straight into one string, once a read of every panel: the cells' texts by the grid's own
// rules (reading/cell_texts.h), the column "byte" or "Word" only.
std::string ReadLine(const LocalTime& t, const PanelReading& reading) {
    std::string line;
    line.reserve(160);
    AppendIsoTimestamp(line, t);
    line += CSV_SEPARATOR;
    AppendPadded(line, reading.panel + 1, 1);
    line += CSV_SEPARATOR;
    AppendPadded(line, reading.controller, 1);
    line += CSV_SEPARATOR;
    AppendPadded(line, reading.base, 1);
    line += CSV_SEPARATOR;
    line += !reading.valid() ? READ_FAILED : reading.doubtful ? READ_DOUBTFUL : READ_GOOD;
    if (reading.valid()) {
        const bool words = reading.format.wordRegion;
        const bool hex = words ? reading.format.wordHex : reading.format.byteHex;
        for (int k = 0; k < 16; k += words ? 2 : 1) {
            line += CSV_SEPARATOR;
            // A marked row has no value, as the panel shows none.
            if (reading.format.marked[k]) continue;
            std::string value = words ? WordCellText(reading.values[k].value_or(0), hex)
                                      : ByteCellText(reading.bytes[k], hex);
            if (hex && !value.empty()) value.insert(0, "0x");
            AppendField(line, value);
        }
    }
    line += "\r\n";
    return line;
}

std::string WritesHeaderLine() {
    return RecordCsvLine({"Fecha y hora", "Nombre", "Controlador", "Dirección", "Palabra", "Valor",
                          "Resultado", "Leído", "Motivo", "Id"});
}

std::string WriteLine(const LocalTime& t, const RecordedWrite& w) {
    const auto number = [](long long v, bool known) { return known ? std::to_string(v) : std::string(); };
    return RecordCsvLine({IsoTimestamp(t), w.name, number(w.controller, w.controller >= 0),
                          number(w.address, w.address >= 0), number(w.word, w.word >= 0),
                          number(w.value.value_or(0), w.value.has_value()), w.result,
                          number(w.readBack.value_or(0), w.readBack.has_value()), w.reason, w.id});
}

bool EndsWithWholeLine(const std::string& tail) {
    if (tail.empty()) return true;
    if (tail.find('\0') != std::string::npos) return false;
    return tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "\r\n") == 0;
}

}  // namespace visor
