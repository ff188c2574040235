#include "record/record_csv.h"

#include <cstdio>
#include <ctime>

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

std::string Padded(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

std::vector<std::string> RowStart(const LocalTime& t, const PanelReading& reading, const char* read) {
    return {IsoTimestamp(t), Decimal(reading.panel + 1), Decimal(reading.controller), Decimal(reading.base),
            read};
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
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    return Padded(t.year, 4) + "-" + Padded(t.month, 2) + "-" + Padded(t.day, 2) + "T" + Padded(t.hour, 2) +
           ":" + Padded(t.minute, 2) + ":" + Padded(t.second, 2) + "." + Padded(t.millisecond, 3) +
           (t.offsetMinutes < 0 ? "-" : "+") + Padded(offset / 60, 2) + ":" + Padded(offset % 60, 2);
}

std::string DayStamp(const LocalTime& t) { return Padded(t.year, 4) + Padded(t.month, 2) + Padded(t.day, 2); }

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

std::string ReadLine(const LocalTime& t, const PanelReading& reading) {
    if (!reading.valid()) return RecordCsvLine(RowStart(t, reading, READ_FAILED));
    std::vector<std::string> fields = RowStart(t, reading, reading.doubtful ? READ_DOUBTFUL : READ_GOOD);
    const bool words = reading.format.wordRegion;
    for (int k = 0; k < 16; k += words ? 2 : 1) {
        // A marked row has no value, as the panel shows none.
        if (reading.format.marked[k]) {
            fields.emplace_back();
            continue;
        }
        RowTexts texts = ReadingRowTexts(reading, k);
        std::string value = words ? texts.word.value_or("") : texts.byte;
        const bool hex = words ? reading.format.wordHex : reading.format.byteHex;
        if (hex && !value.empty()) value = "0x" + value;
        fields.push_back(std::move(value));
    }
    return RecordCsvLine(fields);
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
