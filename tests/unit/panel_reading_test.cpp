// One reading, many sinks: the value each row shows, by the reading's rules and through the whole
// program on the simulated clock: the grid, the trend graph's samples, the large display's digits,
// the recording's CSV row (read back with Python's csv module) and the published JSON message
// agree for every format, and a reply that named another controller or block is marked doubtful
// in the file and on the broker.
#include "reading/panel_reading.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "csv_reader.h"
#include "fake_broker_client.h"
#include "forms/text_rules.h"

namespace visor::test {
namespace {

namespace fs = std::filesystem;

TEST(PanelReadingRules, ValuesAreThoseTheGridShows) {
    std::array<int, 16> bytes{};
    for (int k = 0; k < 16; ++k) bytes[k] = 0xF0 + k;  // 240..255
    PanelFormat format;
    // Byte region: the word of each row, low byte first, the byte itself on the last row.
    auto v = ShownValues(bytes, format);
    EXPECT_EQ(v[0], 0xF0 + 256 * 0xF1);
    EXPECT_EQ(v[14], 0xFE + 256 * 0xFF);
    EXPECT_EQ(v[15], 0xFF);
    // Signed words; a word in hexadecimal is unsigned whatever "(-)" says.
    format.signedWords = true;
    v = ShownValues(bytes, format);
    EXPECT_EQ(v[0], 0xF0 + 256 * 0xF1 - 65536);
    EXPECT_EQ(v[15], 0xFF);
    format.wordHex = true;
    EXPECT_EQ(ShownValues(bytes, format)[0], 0xF0 + 256 * 0xF1);
    // Word region: 14-bit words on the even rows, nothing on the odd ones.
    format.wordRegion = true;
    v = ShownValues(bytes, format);
    EXPECT_EQ(v[0], 0xF0 + 256 * (0xF1 & 63));
    EXPECT_FALSE(v[1].has_value());
    EXPECT_EQ(v[14], 0xFE + 256 * (0xFF & 63));
    EXPECT_FALSE(v[15].has_value());
    // A marked row shows no value.
    format = PanelFormat{};
    format.marked[3] = true;
    v = ShownValues(bytes, format);
    EXPECT_FALSE(v[3].has_value());
    EXPECT_TRUE(v[2].has_value());
}

// The panel's block in the controller for the table below.
//   k:   0     1     2     3    ...  14    15
//      0xFF  0xFF  0x41  0x80   0   0xD1  0xFE
const std::array<std::uint8_t, 16> BLOCK = {0xFF, 0xFF, 0x41, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD1, 0xFE};
constexpr int ROWS[] = {0, 1, 2, 14, 15};  // the rows the table checks, one curve each

struct FormatCase {
    const char* what;
    int base;
    bool ascii, signedWords, byteHex, wordHex;
    int markedRow;                             // -1: none
    std::array<std::optional<int>, 5> values;  // of ROWS, as the panel shows them
    std::array<const char*, 4> wordTexts;      // column "Word" of ROWS 0, 1, 2, 14
    const char* bitText;                       // column "bit" of row 2 (k = 2)
    const char* byteText;                      // column "byte" of row 2
};

const FormatCase CASES[] = {
    {"byte region, decimal",
     32,
     false,
     false,
     false,
     false,
     -1,
     {65535, 16895, 32833, 65233, 254},
     {"65535", "16895", "32833", "65233"},
     "1",
     "65"},
    {"byte region, signed",
     32,
     false,
     true,
     false,
     false,
     -1,
     {-1, 16895, -32703, -303, 254},
     {"-1", "16895", "-32703", "-303"},
     "1",
     "65"},
    {"byte region, word hex",
     32,
     false,
     false,
     false,
     true,
     -1,
     {65535, 16895, 32833, 65233, 254},
     {"FFFF", "41FF", "8041", "FED1"},
     "1",
     "65"},
    {"byte region, word hex and (-): unsigned",
     32,
     false,
     true,
     false,
     true,
     -1,
     {65535, 16895, 32833, 65233, 254},
     {"FFFF", "41FF", "8041", "FED1"},
     "1",
     "65"},
    {"byte region, ASCII and byte hex",
     32,
     true,
     false,
     true,
     false,
     -1,
     {65535, 16895, 32833, 65233, 254},
     {"65535", "16895", "32833", "65233"},
     "A",
     "41"},
    {"byte region, signed, row 2 marked",
     32,
     false,
     true,
     false,
     false,
     2,
     {-1, 16895, std::nullopt, -303, 254},
     {"-1", "16895", "*", "-303"},
     "*",
     "*"},
    {"word region, decimal",
     576,
     false,
     false,
     false,
     false,
     -1,
     {16383, std::nullopt, 65, 16081, std::nullopt},
     {"16383", "", "65", "16081"},
     "1",
     "65"},
    {"word region, hex and (-)",
     688,
     true,
     true,
     true,
     true,
     -1,
     {16383, std::nullopt, 65, 16081, std::nullopt},
     {"3FFF", "", "0041", "3ED1"},
     "A",
     "41"},
    {"word region, row 0 marked",
     576,
     false,
     false,
     false,
     false,
     0,
     {std::nullopt, std::nullopt, 65, 16081, std::nullopt},
     {"*", "", "65", "16081"},
     "1",
     "65"},
};

// The large displays' digits of ROWS in each of their own formats: they take the reading's bytes,
// the panel's formats and marks do not change them, so these hold in every case of the table.
struct LargeDigits {
    bool byteOnly, hex;
    std::array<const char*, 5> texts;  // of ROWS
};
const LargeDigits LARGE_DIGITS[] = {
    {false, false, {"65535", "16895", "32833", "65233", "254"}},
    {false, true, {"FFFF h", "41FF h", "8041 h", "FED1 h", "FE h"}},
    {true, false, {"255", "255", "65", "209", "254"}},
    {true, true, {"FF h", "FF h", "41 h", "D1 h", "FE h"}},
};

class OneReadingEverywhere : public AppFixture {
protected:
    OneReadingEverywhere() {
        app.Start();
        port.open();
        for (int p = 0; p < 3; ++p) app.settings.panelEnabled[p] = p == 0 ? 1 : 0;
        app.settings.panelStation[0] = 1;
        folder = directory + "/registro";
        fs::create_directory(folder);
        sinks.publish.publisher.Start(options());
        client.accept();
    }
    static PublishOptions options() {
        PublishOptions o;
        o.address = {"broker", 1883, false};
        o.station = "L1";
        return o;
    }
    // The rows of the panel's CSV files with their reads, in order, once the writer thread wrote
    // everything queued.
    std::vector<std::vector<std::string>> csvReads(int panel) {
        sinks.record.writer.drain();
        std::vector<std::vector<std::string>> reads;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find("-panel" + std::to_string(panel + 1) + ".csv") == std::string::npos) continue;
            const CsvRead read = ReadCsvWithPython(entry.path().string());
            EXPECT_TRUE(read.ok) << read.error;
            for (const auto& row : read.rows)
                if (row.size() >= 5 && row[0] != "Fecha y hora") reads.push_back(row);
        }
        return reads;
    }

    FakeBrokerClient& client = brokerClient;  // the publishing's broker
    std::string folder;
};

TEST_F(OneReadingEverywhere, TheGridTheGraphTheFileAndTheBrokerShowTheSameValues) {
    std::string error;
    ASSERT_TRUE(sinks.record.recording.Start(folder, 1LL << 30, error)) << error;
    app.mainForm.addressing.LinkGraph(0);
    for (int c = 0; c < 5; ++c) app.graphs.graphSettings.BindPicked(c, ROWS[c]);
    PanelControls& panel = app.mainForm.controls.panels[0];
    std::vector<nlohmann::json> messages;
    std::vector<std::array<std::string, 17>> gridBytes, gridWords;
    LargeDisplay& display = app.graphs.displays[0];
    app.ShowLargeDisplay(0);

    for (std::size_t n = 0; n < std::size(CASES); ++n) {
        const FormatCase& c = CASES[n];
        SCOPED_TRACE(c.what);
        app.settings.panelBase[0] = static_cast<std::int16_t>(c.base);
        controller.blocks[1 * 256 + c.base / 16] = BLOCK;
        panel.chkAscii.checked = c.ascii;
        panel.chkSigno.checked = c.signedWords;
        panel.chkHex.checked = c.byteHex;
        panel.chkHexW.checked = c.wordHex;
        for (int r = 1; r <= 16; ++r) app.mainForm.rowMarked[r][0] = r - 1 == c.markedRow ? 1 : 0;
        app.graphs.graph.SampleDue();
        const std::size_t sentBefore = client.sent.size();
        app.link.acquisition.RunSinglePass();
        client.confirmAll();

        // The grid.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(panel.grDatos.at(ROWS[i] + 1, 3), c.wordTexts[i]) << "row " << ROWS[i];
        EXPECT_EQ(panel.grDatos.at(3, 1), c.bitText);
        EXPECT_EQ(panel.grDatos.at(3, 2), c.byteText);
        std::array<std::string, 17> bytes, words;
        for (int r = 1; r <= 16; ++r) {
            bytes[r] = panel.grDatos.at(r, 2);
            words[r] = panel.grDatos.at(r, 3);
        }
        gridBytes.push_back(bytes);
        gridWords.push_back(words);

        // The large display, on each row in each of its formats.
        for (const LargeDigits& digits : LARGE_DIGITS) {
            display.SetByte(digits.byteOnly);
            display.SetHex(digits.hex);
            for (int i = 0; i < 5; ++i) {
                display.SelectItem(ROWS[i]);
                display.LargeDisplayTick();
                EXPECT_EQ(display.controls.lbD.caption, digits.texts[i])
                    << "row " << ROWS[i] << (digits.byteOnly ? ", byte" : ", word")
                    << (digits.hex ? ", hex" : "");
            }
        }
        // Where the panel shows the words as the display does, the two read the same.
        if (c.base < 576 && !c.signedWords && c.markedRow < 0) {
            for (int i = 0; i < 4; ++i) {
                display.SetByte(false);
                display.SetHex(c.wordHex);
                display.SelectItem(ROWS[i]);
                display.LargeDisplayTick();
                EXPECT_EQ(display.controls.lbD.caption,
                          std::string(c.wordTexts[i]) + (c.wordHex ? " h" : ""));
            }
        }

        // The broker.
        nlohmann::json message;
        for (std::size_t s = sentBefore; s < client.sent.size(); ++s)
            if (client.sent[s].topic == "visor/L1/panel1")
                message = nlohmann::json::parse(client.sent[s].payload);
        ASSERT_TRUE(message.is_object());
        EXPECT_EQ(message["base"], c.base);
        EXPECT_EQ(message["quality"], "good");
        messages.push_back(message);

        for (int i = 0; i < 5; ++i) {
            const int k = ROWS[i];
            const nlohmann::json& value = message["values"][k];
            if (c.values[i]) {
                EXPECT_EQ(value, *c.values[i]) << "row " << k;
            } else {
                EXPECT_TRUE(value.is_null()) << "row " << k;
            }
            // The graph: the row's value; an odd row of the word region takes the word above it.
            if (k == c.markedRow) continue;
            std::optional<int> sample = c.values[i];
            for (int j = i - 1; !sample && j >= 0 && ROWS[j] >= k - 1; --j)
                if (ROWS[j] != c.markedRow) sample = c.values[j];
            EXPECT_EQ(app.graphs.graph.samples[i][n], static_cast<float>(sample.value_or(0))) << "row " << k;
        }
    }
    sinks.record.recording.Stop();

    // The file: a row per read, its columns as the grid's "byte" column (byte region) or "Word"
    // column (word region) showed them, a marked row empty.
    const auto rows = csvReads(0);
    ASSERT_EQ(rows.size(), std::size(CASES));
    for (std::size_t n = 0; n < std::size(CASES); ++n) {
        const FormatCase& c = CASES[n];
        SCOPED_TRACE(c.what);
        const bool words = c.base >= 576;
        ASSERT_EQ(rows[n].size(), 5u + (words ? 8 : 16));
        EXPECT_EQ(rows[n][3], std::to_string(c.base));
        EXPECT_EQ(rows[n][4], "válida");
        for (int k = 0; k < 16; k += words ? 2 : 1) {
            const std::string& field = rows[n][5 + (words ? k / 2 : k)];
            if (k == c.markedRow) {
                EXPECT_EQ(field, "");
                continue;
            }
            // A value in hexadecimal is written "0x..", kept as text by a spreadsheet.
            const std::string grid = (words ? gridWords : gridBytes)[n][k + 1];
            const bool hex = words ? c.wordHex : c.byteHex;
            EXPECT_EQ(field, hex ? "0x" + grid : grid) << "row " << k;
            // And the broker's value reads the same in the word column's format.
            if (words) {
                const int value = messages[n]["values"][k];
                EXPECT_EQ(field, c.wordHex ? "0x" + Hex4(value) : std::to_string(value));
            }
        }
    }
}

// A controller that answers after the timeout: each late reply is taken, on its check byte, for
// the next request's. The traffic monitor says "de otro Id o bloque"; the reading says doubtful,
// and so do the recording's rows and the published messages.
TEST_F(OneReadingEverywhere, LateRepliesTakenForTheNextRequestAreDoubtful) {
    controller.replyDelayMs = 400;  // the reply timeout is 300 ms
    for (int p = 0; p < 2; ++p) {
        app.settings.panelEnabled[p] = 1;
        app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
        controller.blocks[1 * 256 + p].fill(static_cast<std::uint8_t>(0x11 * (p + 1)));
    }
    std::vector<PanelReading> readings;
    const Connection heard =
        app.mainForm.view.panelRead.connect([&](const PanelReading& r) { readings.push_back(r); });
    std::string error;
    ASSERT_TRUE(sinks.record.recording.Start(folder, 1LL << 30, error)) << error;
    loop.schedule(3000, [this] { app.link.acquisition.RequestStop(); });
    loop.schedule(1000, [this] { client.confirmAll(); });
    loop.schedule(2000, [this] { client.confirmAll(); });
    app.link.acquisition.RunAcquisition();
    sinks.record.recording.Stop();
    client.confirmAll();

    ASSERT_GE(readings.size(), 6u);
    EXPECT_EQ(readings[0].failure, ReadFailure::NoAnswer);
    for (std::size_t n = 1; n < readings.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(readings[n].valid());
        EXPECT_TRUE(readings[n].doubtful);
        // The bytes are the other panel's.
        EXPECT_EQ(readings[n].bytes[0], 0x11 * (readings[n].panel == 0 ? 2 : 1));
    }
    // The file of the panel read first starts with its failed read; every other row is in doubt.
    const int first = readings[0].panel;
    const auto firstRows = csvReads(first), otherRows = csvReads(1 - first);
    ASSERT_FALSE(firstRows.empty());
    ASSERT_FALSE(otherRows.empty());
    EXPECT_EQ(firstRows[0][4], "fallida");
    for (std::size_t n = 1; n < firstRows.size(); ++n) EXPECT_EQ(firstRows[n][4], "dudosa");
    for (const auto& row : otherRows) EXPECT_EQ(row[4], "dudosa");
    const auto published = client.payloadsOf("visor/L1/panel1");
    ASSERT_FALSE(published.empty());
    for (const auto& payload : client.payloadsOf("visor/L1/panel2")) {
        EXPECT_EQ(nlohmann::json::parse(payload)["quality"], "doubtful");
    }
    for (const auto& payload : published) EXPECT_EQ(nlohmann::json::parse(payload)["quality"], "doubtful");
}

TEST_F(OneReadingEverywhere, NamesLoseTheirTrailingBlanksAndABlankNameIsNone) {
    app.settings.panelBase[0] = 32;
    app.files.equNames[32] = "MOTOR   ";
    app.files.equNames[33] = "    ";
    app.files.equNames[34] = "V\xC1LVULA 2 ";  // Latin-1, as the EQU table keeps it
    std::vector<PanelReading> readings;
    const Connection heard =
        app.mainForm.view.panelRead.connect([&](const PanelReading& r) { readings.push_back(r); });
    app.link.acquisition.RunSinglePass();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].names[0], "MOTOR");
    EXPECT_EQ(readings[0].names[1], "");
    EXPECT_EQ(readings[0].names[2], "V\xC3\x81LVULA 2");
    const auto motor = client.payloadsOf("visor/L1/equ/MOTOR");
    ASSERT_EQ(motor.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(motor[0])["value"], 0);
}

}  // namespace
}  // namespace visor::test
