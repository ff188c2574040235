// The history window's reading of recordings: what the recording writes reads back as the same
// values at the same times, the newer and older spellings alike, and every kind of damage is left
// out, counted and told, however the bytes arrive in steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "history/column_extremes.h"
#include "history/recording_reader.h"
#include "history/recording_source.h"
#include "reading/cell_texts.h"
#include "record/record_csv.h"
#include "shared/equ_names.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

// 2026-12-22 12:00:00.000 UTC.
constexpr long long NOON_UTC = 1797940800000LL;

std::string Bom() { return CSV_BYTE_ORDER_MARK; }

PanelReading Panel(int base, int station = 1, bool hex = false) {
    PanelReading p;
    p.panel = 0;
    p.controller = station;
    p.base = base;
    p.format.byteHex = hex;
    p.format.wordHex = hex;
    p.format.wordRegion = InWordRegion(base);
    return p;
}

// The reading as the panel view finishes it: its values from its bytes, its names from the table.
PanelReading Shown(PanelReading p, const EquNames& names = {}) {
    p.values = ShownValues(p.bytes, p.format);
    for (int k = 0; k < 16 && p.base < WORD_REGION_BASE; ++k)
        if (p.base + k < EQU_NAME_COUNT) p.names[k] = names[p.base + k];
    return p;
}
std::string Header(const PanelReading& p, const EquNames& names) { return HeaderLine(Shown(p, names)); }
std::string Line(const LocalTime& t, const PanelReading& p) { return ReadLine(t, Shown(p)); }
std::string FailedLine(const LocalTime& t, PanelReading p) {
    p.failure = ReadFailure::NoAnswer;
    return ReadLine(t, p);
}

struct Read {
    HistoryStore store;
    ReadReport report;
};

// Fed in pieces of the given sizes (the rest at once), as steps of a file read or a growing file.
Read ReadText(const std::string& text, std::size_t piece = 0) {
    Read r;
    RecordingReader reader(r.store);
    if (piece == 0) {
        reader.Feed(text);
    } else {
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.Feed(std::string_view(text).substr(at, piece));
    }
    r.report = reader.report();
    return r;
}

// The values of channel c as (time, value) pairs, failed reads as value -99999.
std::vector<std::pair<std::int64_t, int>> Samples(const HistoryStore& store, int c) {
    std::vector<std::pair<std::int64_t, int>> out;
    for (const auto& place : store.places(c)) {
        const HistorySegment& s = store.segments()[place.segment];
        for (std::size_t r = 0; r < s.rows(); ++r)
            out.push_back({s.times[r], s.failed(r) ? -99999 : s.value(place.column, r)});
    }
    return out;
}

int ChannelOf(const HistoryStore& store, ChannelKey key) {
    for (std::size_t c = 0; c < store.channels().size(); ++c)
        if (store.channels()[c].key == key) return static_cast<int>(c);
    return -1;
}

TEST(HistoryReader, WhatTheRecordingWritesReadsBackAtItsTimes) {
    EquNames names{};
    names[17] = "MOTOR";
    PanelReading p = Panel(16, 3);
    for (int k = 0; k < 16; ++k) p.bytes[k] = static_cast<std::int16_t>(k * 16 + 1);
    std::string text = Bom() + Header(p, names);
    text += Line(ToLocalTime(NOON_UTC, 60), p);
    text += FailedLine(ToLocalTime(NOON_UTC + 100, 60), p);
    p.bytes[1] = 255;
    text += Line(ToLocalTime(NOON_UTC + 200, 60), p);
    // The panel moves to the word region in hexadecimal: a new header, other channels.
    PanelReading w = Panel(576, 3, true);
    for (int k = 0; k < 16; ++k) w.bytes[k] = static_cast<std::int16_t>(k % 2 ? 0x3F : 0xFF);
    text += Header(w, names);
    text += Line(ToLocalTime(NOON_UTC + 300, 60), w);
    // And back, where the first channels go on.
    text += Header(p, names);
    text += Line(ToLocalTime(NOON_UTC + 400, 60), p);

    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
        SCOPED_TRACE(piece);
        const Read r = ReadText(text, piece);
        EXPECT_FALSE(r.report.notRecording);
        EXPECT_EQ(r.report.damagedRows, 0);
        EXPECT_FALSE(r.report.tornTail);
        ASSERT_EQ(r.store.channels().size(), 16u + 8u);
        const int motor = ChannelOf(r.store, {1, 3, false, 17});
        ASSERT_GE(motor, 0);
        EXPECT_EQ(r.store.channels()[static_cast<std::size_t>(motor)].name, "MOTOR");
        EXPECT_EQ(
            Samples(r.store, motor),
            (std::vector<std::pair<std::int64_t, int>>{
                {NOON_UTC, 17}, {NOON_UTC + 100, -99999}, {NOON_UTC + 200, 255}, {NOON_UTC + 400, 255}}));
        const int word = ChannelOf(r.store, {1, 3, true, 512});
        ASSERT_GE(word, 0);
        EXPECT_EQ(Samples(r.store, word),
                  (std::vector<std::pair<std::int64_t, int>>{{NOON_UTC + 300, 0x3FFF}}));
        EXPECT_EQ(r.store.segments().size(), 3u);
        EXPECT_EQ(r.store.segments()[0].offsetMinutes, 60);
    }
}

TEST(HistoryReader, TakesTheNewerSpellingsAndSkipsColumnsItDoesNotKnow) {
    // Hex values as 0x.., a name quoted for its comma, a time in UTC, and a column of marks.
    std::string header = "Fecha y hora;Panel;Controlador;Dirección;Lectura;Marca";
    std::string row = "2026-12-22T12:00:00.000Z;2;7;0;válida;dudosa";
    for (int a = 0; a < 16; ++a) {
        header += a == 1 ? ";\"1 BOMBA, NORTE\"" : ";" + std::to_string(a);
        row += ";0x" + std::string(1, "0123456789ABCDEF"[a]) + "A";
    }
    const Read r = ReadText(Bom() + header + "\r\n" + row + "\r\n");
    EXPECT_EQ(r.report.damagedRows + r.report.wrongColumnRows, 0);
    const int bomba = ChannelOf(r.store, {2, 7, false, 1});
    ASSERT_GE(bomba, 0);
    EXPECT_EQ(r.store.channels()[static_cast<std::size_t>(bomba)].name, "BOMBA, NORTE");
    EXPECT_EQ(Samples(r.store, bomba), (std::vector<std::pair<std::int64_t, int>>{{NOON_UTC, 0x1A}}));
    // Plain hex under a heading marked "(hex)" and 0x.. under one that is not are both hex.
    const Read old =
        ReadText(Bom() + Header(Panel(0, 1, true), {}) +
                 "2026-12-22T13:00:00.000+01:00;1;1;0;válida;1E;FF;0;0;0;0;0;0;0;0;0;0;0;0;0;0x10\r\n");
    EXPECT_EQ(old.report.damagedRows, 0);
    EXPECT_EQ(Samples(old.store, ChannelOf(old.store, {1, 1, false, 0})),
              (std::vector<std::pair<std::int64_t, int>>{{NOON_UTC, 0x1E}}));
    EXPECT_EQ(Samples(old.store, ChannelOf(old.store, {1, 1, false, 15})),
              (std::vector<std::pair<std::int64_t, int>>{{NOON_UTC, 0x10}}));
}

// A row the panel marked leaves its cell empty, and a read in doubt (the reply named another
// controller or block) may hold another block's bytes: neither is a value of its curve, and
// neither is a damaged row.
TEST(HistoryReader, MarkedCellsAndDoubtfulReadsAreNoValues) {
    PanelReading p = Panel(0);
    for (int k = 0; k < 16; ++k) p.bytes[static_cast<std::size_t>(k)] = 10 + k;
    std::string text = Bom() + Header(p, {}) + Line(ToLocalTime(NOON_UTC, 0), p);
    p.format.marked[2] = true;
    text += Line(ToLocalTime(NOON_UTC + 100, 0), p);
    p.format.marked[2] = false;
    p.doubtful = true;
    text += Line(ToLocalTime(NOON_UTC + 200, 0), p);
    p.doubtful = false;
    text += Line(ToLocalTime(NOON_UTC + 300, 0), p);
    ASSERT_NE(text.find(READ_DOUBTFUL), std::string::npos);
    const Read r = ReadText(text);
    EXPECT_EQ(r.report.damagedRows, 0);
    ASSERT_EQ(r.store.segments().size(), 1u);
    const HistorySegment& s = r.store.segments()[0];
    ASSERT_EQ(s.rows(), 4u);
    EXPECT_TRUE(s.hasValue(2, 0));
    EXPECT_FALSE(s.hasValue(2, 1));  // marked
    EXPECT_TRUE(s.hasValue(3, 1));
    EXPECT_FALSE(s.hasValue(3, 2));  // in doubt
    EXPECT_TRUE(s.doubtful(2));
    EXPECT_FALSE(s.failed(2));
    EXPECT_EQ(s.value(3, 3), 13);
    // The curve of address 2 breaks at the marked cell and at the doubtful read.
    const auto columns = ChannelColumns(r.store, 2, NOON_UTC, NOON_UTC + 400.0, 4);
    EXPECT_EQ(columns[1].count, 0);
    EXPECT_FALSE(columns[1].failure);  // a mark is no failure
    EXPECT_TRUE(columns[2].failure);   // a read in doubt is marked as one
    EXPECT_FALSE(columns[3].joinsPrevious);
}

TEST(HistoryReader, EveryDamageIsLeftOutAndTold) {
    const std::string header = Bom() + Header(Panel(0), {});
    const std::string good = Line(ToLocalTime(NOON_UTC, 0), Panel(0));
    const std::string goodLater = Line(ToLocalTime(NOON_UTC + 1000, 0), Panel(0));
    const std::string values = good.substr(good.find("válida"));
    const struct {
        const char* what;
        std::string text;
        bool notRecording;
        long damaged, wrongColumns;
        bool torn;
        std::size_t rows;
        const char* message;
    } cases[] = {
        {"an INI file", "[Visor]\r\nPuerto=COM1\r\n", true, 0, 0, false, 0, "no es un registro de Visor"},
        {"binary bytes",
         std::string("\x7F"
                     "ELF\0\0\x01\x02",
                     8),
         true, 0, 0, false, 0, "no es un registro"},
        {"a header alone", header, false, 0, 0, false, 0, nullptr},
        {"a bad time", header + "2026-13-22T12:00:00.000Z;1;1;0;" + values + goodLater, false, 1, 0, false, 1,
         "1 filas dañadas en x.csv (la primera en la línea 2)"},
        {"a bad value",
         header + good + "2026-12-22T12:00:00.500Z;1;1;0;válida;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;z\r\n",
         false, 1, 0, false, 1, "línea 3"},
        {"a value out of range",
         header + "2026-12-22T12:00:00.500Z;1;1;0;válida;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;70000\r\n",
         false, 1, 0, false, 0, "dañadas"},
        {"another address than its header", header + "2026-12-22T12:00:00.500Z;1;1;16;" + values, false, 1, 0,
         false, 0, "dañadas"},
        {"a missing column", header + good + "2026-12-22T12:00:00.500Z;1;1;0;válida;1;2;3\r\n" + goodLater,
         false, 0, 1, false, 2, "no tienen las columnas de su cabecera (la primera en la línea 3)"},
        {"an open quote", header + "2026-12-22T12:00:00.500Z;1;1;0;\"válida;1\r\n" + good, false, 1, 0, false,
         1, "dañadas"},
        {"a torn last line", header + good + good.substr(0, 20), false, 0, 0, true, 1, "está cortada"},
        {"NUL bytes a power cut left", header + good + std::string(40, '\0'), false, 0, 0, true, 1,
         "cortada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
            const Read r = ReadText(c.text, piece);
            EXPECT_EQ(r.report.notRecording, c.notRecording);
            EXPECT_EQ(r.report.damagedRows, c.damaged);
            EXPECT_EQ(r.report.wrongColumnRows, c.wrongColumns);
            EXPECT_EQ(r.report.tornTail, c.torn);
            EXPECT_EQ(r.store.rowCount(), c.rows);
            const std::vector<std::string> messages = ReportMessages(r.report, "x.csv");
            if (!c.message) {
                EXPECT_TRUE(messages.empty());
                continue;
            }
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        }
    }
}

TEST(HistoryReader, TimesReadWithTheirOffset) {
    std::int64_t ms = 0;
    int offset = 0;
    ASSERT_TRUE(ParseIsoTime("2026-12-22T13:00:00.250+01:00", ms, offset));
    EXPECT_EQ(ms, NOON_UTC + 250);
    EXPECT_EQ(offset, 60);
    ASSERT_TRUE(ParseIsoTime("2026-12-22T08:30:00-03:30", ms, offset));
    EXPECT_EQ(ms, NOON_UTC);
    EXPECT_EQ(offset, -210);
    for (const char* bad :
         {"", "2026-12-22T12:00:00.000", "2026-12-22 12:00:00.000Z", "2026-12-22T25:00:00.000Z",
          "2026-12-22T12:00:00.000Zjunk", "2026-12-22T12:00:00.0Z", "2026-12-22T12:00:00.000+1:00"})
        EXPECT_FALSE(ParseIsoTime(bad, ms, offset)) << bad;
}

// --- The file, read in steps and followed ----------------------------------------------------

class HistorySourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Append(const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::app) << text; }
    static bool Has(const std::vector<std::string>& messages, const std::string& part) {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    std::string folder = MakeTempDirectory("visor-history-");
    std::string path = folder + "/visor-20261222-120000-panel1.csv";
    HistoryStore store;
};

TEST_F(HistorySourceTest, AGrowingFileIsFollowedLineByLine) {
    Append(Bom() + Header(Panel(0), {}));
    RecordingSource source(store, path);
    while (source.ReadStep(16)) {
    }
    EXPECT_EQ(store.rowCount(), 0u);
    const std::string line = Line(ToLocalTime(NOON_UTC, 0), Panel(0));
    // Half a line: nothing yet, and no torn line while the file may grow.
    Append(line.substr(0, 30));
    source.ReadStep(1 << 20);
    EXPECT_EQ(store.rowCount(), 0u);
    EXPECT_TRUE(source.Messages(false).empty());
    Append(line.substr(30) + Line(ToLocalTime(NOON_UTC + 100, 0), Panel(0)));
    source.ReadStep(1 << 20);
    EXPECT_EQ(store.rowCount(), 2u);
    EXPECT_EQ(store.lastTime(), NOON_UTC + 100);
    // The file goes: what was read stays, and the window says why no more comes.
    std::filesystem::remove(path);
    EXPECT_FALSE(source.ReadStep(1 << 20));
    EXPECT_EQ(store.rowCount(), 2u);
    EXPECT_TRUE(Has(source.Messages(true), "ya no está")) << source.Messages(true).front();
}

TEST_F(HistorySourceTest, FilesThatCannotBeShownWholeSayWhy) {
    {
        RecordingSource missing(store, folder + "/nada.csv");
        EXPECT_FALSE(missing.ReadStep(1000));
        EXPECT_TRUE(Has(missing.Messages(true), "no existe"));
    }
    {
        RecordingSource directory(store, folder);
        EXPECT_FALSE(directory.ReadStep(1000));
        EXPECT_TRUE(Has(directory.Messages(true), "no es un archivo"));
    }
    Append("");
    {
        RecordingSource empty(store, path);
        EXPECT_FALSE(empty.ReadStep(1000));
        EXPECT_TRUE(Has(empty.Messages(true), "está vacío"));
    }
    // A file past the limit is shown as far as the limit.
    std::string text = Bom() + Header(Panel(0), {});
    for (int i = 0; i < 100; ++i) text += Line(ToLocalTime(NOON_UTC + i * 100, 0), Panel(0));
    Append(text);
    {
        RecordingSource large(store, path, text.size() / 2);
        while (large.ReadStep(1000)) {
        }
        EXPECT_GT(store.rowCount(), 40u);
        EXPECT_LT(store.rowCount(), 50u);
        EXPECT_TRUE(Has(large.Messages(true), "se muestran sus primeros"));
    }
    // A file cut shorter while followed (replaced by another) is read no further.
    store.Clear();
    RecordingSource followed(store, path);
    while (followed.ReadStep(1 << 20)) {
    }
    EXPECT_EQ(store.rowCount(), 100u);
    std::filesystem::resize_file(path, 100);
    EXPECT_FALSE(followed.ReadStep(1 << 20));
    EXPECT_TRUE(Has(followed.Messages(true), "se acortó"));
    EXPECT_EQ(store.rowCount(), 100u);
}

TEST_F(HistorySourceTest, TheFileIsNeverWritten) {
    const std::string text = Bom() + Header(Panel(0), {}) + Line(ToLocalTime(NOON_UTC, 0), Panel(0)) + "torn";
    Append(text);
    const auto before = std::filesystem::last_write_time(path);
    RecordingSource source(store, path);
    while (source.ReadStep(5)) {
    }
    std::ifstream in(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, text);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_TRUE(Has(source.Messages(true), "cortada"));
}

}  // namespace
}  // namespace visor::test
