// The recording's file format on literal strings: quoting, times with their offset, file names
// that sort by time, header and value lines in the panel's formats, and the test of a torn end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reading/cell_texts.h"
#include "reading/panel_reading.h"
#include "record/record_csv.h"
#include "record/record_settings.h"

namespace visor::test {
namespace {

// 2026-12-22 12:00:00.000 UTC.
constexpr long long NOON_UTC = 1797940800000LL;

TEST(RecordCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"MOTOR", "MOTOR"},
        {"", ""},
        {"VÁLVULA", "VÁLVULA"},
        {"A;B", "\"A;B\""},
        {"dice \"hola\"", "\"dice \"\"hola\"\"\""},
        {"dos\r\nlíneas", "\"dos\r\nlíneas\""},
        {"solo\nLF", "\"solo\nLF\""},
        {" blanco", "\" blanco\""},
        // A spreadsheet's import ticks comma, semicolon and tab as separators by default.
        {"a,b", "\"a,b\""},
        {"a\tb", "\"a\tb\""},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordCsvField(c.text), c.field) << c.text;
    EXPECT_EQ(RecordCsvLine({"a", "b;c", ""}), "a;\"b;c\";\r\n");
}

// The offset is in minutes and is applied before the date is taken, so the day can differ from
// UTC's: 23:59:59.999 UTC at +60 is 00:59:59.999 on the 23rd, and midnight UTC at -180 is 21:00 on
// the 21st.
TEST(RecordCsv, TimesAreLocalWithMillisecondsAndTheirOffset) {
    const struct {
        long long utcMs;
        int offset;
        const char* iso;
        const char* day;
    } cases[] = {
        {NOON_UTC, 0, "2026-12-22T12:00:00.000+00:00", "20261222"},
        {NOON_UTC + 7, 60, "2026-12-22T13:00:00.007+01:00", "20261222"},
        {NOON_UTC + 12 * 3600000LL - 1, 60, "2026-12-23T00:59:59.999+01:00", "20261223"},
        {NOON_UTC - 12 * 3600000LL, -180, "2026-12-21T21:00:00.000-03:00", "20261221"},
        {NOON_UTC + 45 * 60000LL + 123, 330, "2026-12-22T18:15:00.123+05:30", "20261222"},
        {NOON_UTC + 10 * 86400000LL, 0, "2027-01-01T12:00:00.000+00:00", "20270101"},
        {951782400000LL, 0, "2000-02-29T00:00:00.000+00:00", "20000229"},
    };
    for (const auto& c : cases) {
        const LocalTime t = ToLocalTime(c.utcMs, c.offset);
        EXPECT_EQ(IsoTimestamp(t), c.iso);
        EXPECT_EQ(DayStamp(t), c.day);
    }
}

TEST(RecordCsv, FileNamesSortByTimeInUtcAndCarryTheLine) {
    const LocalTime a = ToLocalTime(NOON_UTC + 59000, 0);
    const LocalTime c = ToLocalTime(NOON_UTC + 61000, 0);
    EXPECT_EQ(RecordFileName(a, "COM2", 0, 0), "visor-20261222-120059Z-COM2-panel1.csv");
    EXPECT_EQ(RecordFileName(a, "COM2", 2, 1), "visor-20261222-120059Z-COM2-panel3_2.csv");
    // In the order they were made, whatever the panel: a name, the names tried after it in the
    // same second, a later second.
    const std::vector<std::string> made = {RecordFileName(a, "COM2", 0, 0), RecordFileName(a, "COM2", 0, 1),
                                           RecordFileName(a, "COM2", 0, 8), RecordFileName(a, "COM2", 1, 0),
                                           RecordFileName(c, "COM2", 0, 0)};
    std::vector<std::string> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, made);
    // The night summer time ends, 02:30 local comes twice; in UTC the later file sorts later.
    const long long firstHalfPast2 = 1792888200000LL;  // 2026-10-25 00:30 UTC, 02:30 CEST
    const std::string before = RecordFileName(ToLocalTime(firstHalfPast2, 0), "COM1", 0, 0);
    const std::string after = RecordFileName(ToLocalTime(firstHalfPast2 + 3600000, 0), "COM1", 0, 0);
    EXPECT_EQ(before, "visor-20261025-003000Z-COM1-panel1.csv");
    EXPECT_LT(before, after);
}

// A reading of a block at `base` in the panel's formats, as the panel view makes it.
PanelReading Reading(int base, bool byteHex = false, bool wordHex = false) {
    PanelReading r;
    r.base = base;
    r.format.byteHex = byteHex;
    r.format.wordHex = wordHex;
    r.format.wordRegion = InWordRegion(base);
    return r;
}

TEST(RecordCsv, TheHeaderNamesEachValueColumnByItsAddressAndName) {
    PanelReading p = Reading(32);
    p.panel = 1;
    p.names[0] = "MOTOR";
    p.names[2] = "V\xC3\x81LVULA";
    p.names[3] = "A;B";
    EXPECT_EQ(
        HeaderLine(p),
        "Fecha y hora;Panel;Controlador;Dirección;Lectura;32 MOTOR;33;34 VÁLVULA;\"35 A;B\";36;37;38;39;"
        "40;41;42;43;44;45;46;47\r\n");
    p.format.byteHex = true;
    EXPECT_EQ(
        HeaderLine(p),
        "Fecha y hora;Panel;Controlador;Dirección;Lectura;32 MOTOR (hex);33 (hex);34 VÁLVULA (hex);"
        "\"35 A;B (hex)\";36 (hex);37 (hex);38 (hex);39 (hex);40 (hex);41 (hex);42 (hex);43 (hex);44 (hex);"
        "45 (hex);46 (hex);47 (hex)\r\n");
    // The word region: eight word numbers, no names; the word's "Hex" counts there.
    p = Reading(576, false, true);
    EXPECT_EQ(HeaderLine(p),
              "Fecha y hora;Panel;Controlador;Dirección;Lectura;512 (hex);513 (hex);514 (hex);515 (hex);"
              "516 (hex);517 (hex);518 (hex);519 (hex)\r\n");
    p = Reading(688);
    EXPECT_EQ(HeaderLine(p),
              "Fecha y hora;Panel;Controlador;Dirección;Lectura;568;569;570;571;572;573;574;575\r\n");
}

TEST(RecordCsv, ValuesAreWrittenAsThePanelShowsThem) {
    const LocalTime t = ToLocalTime(NOON_UTC + 5, 60);
    PanelReading p = Reading(16);
    p.panel = 2;
    p.controller = 7;
    for (int k = 0; k < 16; ++k) p.bytes[k] = k * 17;
    p.values = ShownValues(p.bytes, p.format);
    EXPECT_EQ(
        ReadLine(t, p),
        "2026-12-22T13:00:00.005+01:00;3;7;16;válida;0;17;34;51;68;85;102;119;136;153;170;187;204;221;238;"
        "255\r\n");
    p.format.byteHex = true;
    EXPECT_EQ(
        ReadLine(t, p),
        "2026-12-22T13:00:00.005+01:00;3;7;16;válida;0x00;0x11;0x22;0x33;0x44;0x55;0x66;0x77;0x88;0x99;0xAA;"
        "0xBB;0xCC;0xDD;0xEE;0xFF\r\n");
    // A marked row has no value; a reply of another controller or block is in doubt.
    p.format.marked[1] = true;
    p.doubtful = true;
    EXPECT_EQ(
        ReadLine(t, p),
        "2026-12-22T13:00:00.005+01:00;3;7;16;dudosa;0x00;;0x22;0x33;0x44;0x55;0x66;0x77;0x88;0x99;0xAA;0xBB;"
        "0xCC;0xDD;0xEE;0xFF\r\n");
    // The word region: the low byte and the low six bits of the next make each word.
    p = Reading(576);
    p.panel = 2;
    p.controller = 7;
    p.bytes = {0xFF, 0xFF, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x41};
    p.values = ShownValues(p.bytes, p.format);
    EXPECT_EQ(ReadLine(t, p), "2026-12-22T13:00:00.005+01:00;3;7;576;válida;16383;513;0;0;0;0;0;308\r\n");
    p.format.wordHex = true;
    EXPECT_EQ(ReadLine(t, p),
              "2026-12-22T13:00:00.005+01:00;3;7;576;válida;0x3FFF;0x0201;0x0000;0x0000;0x0000;0x0000;0x0000;"
              "0x0134\r\n");
    p.failure = ReadFailure::NoAnswer;
    EXPECT_EQ(ReadLine(t, p), "2026-12-22T13:00:00.005+01:00;3;7;576;fallida\r\n");
}

// Every value column is the text the panel's grid shows in its "byte" or "Word" column for that
// read (ReadingRowTexts), whatever the formats, marks, region and kind of read; and what a header
// line is made from is told apart from what it is not. Random readings, a fixed seed.
TEST(RecordCsv, EveryLineHoldsTheGridsTextsAndEqualHeaderInputsMeanEqualHeaders) {
    std::mt19937 random(31);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    for (int n = 0; n < 2000; ++n) {
        PanelReading p;
        p.base = chance(30) ? 576 + 2 * static_cast<int>(random() % 60) : static_cast<int>(random() % 560);
        p.panel = static_cast<int>(random() % 3);
        p.controller = static_cast<int>(random() % 32);
        p.failure = chance(10) ? ReadFailure::NoAnswer : ReadFailure::None;
        p.doubtful = chance(10);
        p.format.wordRegion = InWordRegion(p.base);
        p.format.ascii = chance(50);
        p.format.signedWords = chance(50);
        p.format.byteHex = chance(50);
        p.format.wordHex = chance(50);
        for (int k = 0; k < 16; ++k) {
            p.bytes[k] = static_cast<int>(random() % 256);
            p.format.marked[k] = chance(10);
            if (chance(5)) p.names[k] = chance(50) ? "N" + std::to_string(k) : "A;\"B\"";
        }
        if (p.valid()) p.values = ShownValues(p.bytes, p.format);
        const long long utcMs = NOON_UTC + static_cast<long long>(random() % 4000000000LL) - 2000000000LL;
        const LocalTime t = ToLocalTime(utcMs, static_cast<int>(random() % 1500) - 750);

        std::vector<std::string> fields = {IsoTimestamp(t), std::to_string(p.panel + 1),
                                           std::to_string(p.controller), std::to_string(p.base)};
        fields.push_back(!p.valid() ? READ_FAILED : p.doubtful ? READ_DOUBTFUL : READ_GOOD);
        const bool words = p.format.wordRegion;
        for (int k = 0; p.valid() && k < 16; k += words ? 2 : 1) {
            const RowTexts shown = ReadingRowTexts(p, k);
            const std::string text = p.format.marked[k] ? "" : words ? shown.word.value_or("") : shown.byte;
            const bool hex = words ? p.format.wordHex : p.format.byteHex;
            fields.push_back(hex && !text.empty() ? "0x" + text : text);
        }
        ASSERT_EQ(ReadLine(t, p), RecordCsvLine(fields)) << n;
        // What the header is not made from: the other column's formats.
        PanelReading same = p;
        same.format.ascii = !p.format.ascii;
        same.format.signedWords = !p.format.signedWords;
        bool& otherHex = words ? same.format.byteHex : same.format.wordHex;
        otherHex = !otherHex;
        ASSERT_TRUE(SameHeaderInputs(HeaderInputsOf(p), same)) << n;
        ASSERT_EQ(HeaderLine(same), HeaderLine(p)) << n;
        // And a change of anything it is made from is seen.
        PanelReading other = p;
        switch (n % 3) {
            case 0:
                other.base = p.base + 1;
                break;
            case 1:
                (words ? other.format.wordHex : other.format.byteHex) =
                    !(words ? p.format.wordHex : p.format.byteHex);
                break;
            case 2:
                other.names[n % 16] += "X";
                break;
        }
        ASSERT_FALSE(SameHeaderInputs(HeaderInputsOf(p), other)) << n;
    }
}

// The two cases with zeros give their length, 9, because a string built from the bare literal
// would stop at the first zero. The last one ends in CR LF and is still torn, so a look at the
// final two characters is not enough.
TEST(RecordCsv, ATornLastLineIsRecognised) {
    const struct {
        std::string tail;
        bool whole;
    } cases[] = {
        {"", true},
        {"\xEF\xBB\xBFhead\r\n", true},
        {"a;b\r\nc;d\r\n", true},
        {"a;b\r\nc;", false},
        {"a;b\r\nc;d\r", false},
        {"a;b\n", false},
        {std::string("a;b\r\n\0\0\0\0", 9), false},  // the zeros a power cut can leave
        {std::string("a;b\r\n\0\0\r\n", 9), false},
    };
    for (const auto& c : cases) EXPECT_EQ(EndsWithWholeLine(c.tail), c.whole) << c.tail;
}

TEST(RecordSettingsFile, KeepsFolderAndLimitAndPassesOverWhatItDoesNotKnow) {
    RecordSettings s;
    s.folder = "/srv/registros/línea 1";
    s.maxFileMegabytes = 250;
    const std::string text = EncodeRecordSettings(s);
    EXPECT_EQ(text, "folder=/srv/registros/línea 1\r\nmax_file_mb=250\r\n");
    EXPECT_EQ(DecodeRecordSettings(text), s);
    // A limit of 0, 5000, -3 or 12abc falls back to 100 without spoiling the other lines. The
    // first "=" ends the key, so a folder may contain more. The byte order mark has a literal of
    // its own because the f of "folder" would be read as part of its last hex escape.
    const struct {
        const char* text;
        const char* folder;
        int limit;
    } cases[] = {
        {"", "", 100},
        {"\xEF\xBB\xBF"
         "folder=/a=b\nmax_file_mb=7\n",
         "/a=b", 7},
        {"max_file_mb=0\r\n", "", 100},
        {"max_file_mb=5000\r\n", "", 100},
        {"max_file_mb=-3\r\nfolder=x\r\n", "x", 100},
        {"max_file_mb=12abc\r\ncolor=rojo\r\nbasura\r\n", "", 100},
    };
    for (const auto& c : cases) {
        const RecordSettings d = DecodeRecordSettings(c.text);
        EXPECT_EQ(d.folder, c.folder) << c.text;
        EXPECT_EQ(d.maxFileMegabytes, c.limit) << c.text;
    }
}

}  // namespace
}  // namespace visor::test
