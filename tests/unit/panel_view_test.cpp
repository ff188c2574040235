// The panel grid: set-up, the value formats of both regions, marks, the address and name
// columns, and the values handed to the trend graph.
#include "monitor/panel_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "panel_fixture.h"

namespace visor::test {
namespace {

class PanelViewTest : public PanelFixture {};

// A window redraws its grid only when the grid differs from what it shows: any cell text, width,
// alignment, row height or the current cell makes it differ.
TEST(PanelGridTest, GridsAreEqualOnlyWhenNothingDiffers) {
    PanelGrid shown;
    shown.at(3, 2) = "255";
    shown.at(16, 4) = "MOTOR_1";
    const std::pair<const char*, std::function<void(PanelGrid&)>> changes[] = {
        {"a cell's last character", [](PanelGrid& g) { g.at(3, 2) = "254"; }},
        {"a cell's length", [](PanelGrid& g) { g.at(3, 2) = "2550"; }},
        {"an empty cell filled", [](PanelGrid& g) { g.at(0, 0) = "x"; }},
        {"the last cell", [](PanelGrid& g) { g.at(16, 4) = "MOTOR_2"; }},
        {"a column width", [](PanelGrid& g) { g.colWidth[1] = 250; }},
        {"an alignment", [](PanelGrid& g) { g.colAlign[4] = ALIGN_RIGHT; }},
        {"a row height", [](PanelGrid& g) { g.rowHeight[16] = GRID_ROW_HEIGHT; }},
        {"the current row", [](PanelGrid& g) { g.row = 1; }},
        {"the current column", [](PanelGrid& g) { g.col = 2; }},
    };
    EXPECT_TRUE(shown == PanelGrid(shown));
    for (const auto& [what, change] : changes) {
        PanelGrid state = shown;
        change(state);
        EXPECT_FALSE(shown == state) << what;
    }
}

TEST_F(PanelViewTest, GridSetUpWritesHeadersWidthsAndByteAddressesWhateverTheRegion) {
    settings.panelBase = {0, 96, 592};
    view.InitGrids();
    const char* headers[] = {"Dir", "bit", "byte", "Word", "Equ"};
    const int widths[] = {400, 250, 400, 700, 1445};
    const int aligns[] = {ALIGN_LEFT, ALIGN_RIGHT, ALIGN_RIGHT, ALIGN_RIGHT, ALIGN_LEFT};
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(cell(p, 0, c), headers[c]);
            EXPECT_EQ(grid(p).colWidth[c], widths[c]);
            EXPECT_EQ(grid(p).colAlign[c], aligns[c]);
        }
        for (int r = 0; r < 17; ++r) EXPECT_EQ(grid(p).rowHeight[r], GRID_ROW_HEIGHT);
        for (int r = 1; r <= 16; ++r) EXPECT_EQ(cell(p, r, 0), std::to_string(settings.panelBase[p] + r - 1));
    }
}

struct FormatCase {
    const char* name;
    int base;
    int b0, b1;
    bool ascii, hex, hexW, signo;
    std::string bit, byte, word1, word2;  // row 1 columns 1..3 and row 2 column 3
};

TEST_F(PanelViewTest, ValueFormats) {
    const FormatCase cases[] = {
        {"bit 0 of 0x41", 0, 0x41, 0, false, false, false, false, "1", "65", "65", "0"},
        {"ASCII", 0, 0x41, 0x42, true, false, false, false, "A", "65", "16961", "66"},
        {"ASCII above 127 as UTF-8", 0, 0xE9, 0, true, false, false, false, "\xC3\xA9", "233", "233", "0"},
        {"byte hex pads one digit", 0, 10, 0, false, true, false, false, "0", "0A", "10", "0"},
        {"word hex", 0, 0xFF, 0x00, false, false, true, false, "1", "255", "00FF", "0000"},
        {"word unsigned", 0, 0xFF, 0xFF, false, false, false, false, "1", "255", "65535", "255"},
        {"word signed", 0, 0xFF, 0xFF, false, false, false, true, "1", "255", "-1", "255"},
        {"word hex ignores signed", 0, 0xFF, 0xFF, false, false, true, true, "1", "255", "FFFF", "00FF"},
        {"signed lowest", 0, 0x00, 0x80, false, false, false, true, "0", "0", "-32768", "128"},
        {"signed highest", 0, 0xFF, 0x7F, false, false, false, true, "1", "255", "32767", "127"},
        {"out-of-range byte formatted as any", 0, 300, 0, false, false, false, false, "0", "300", "300", "0"},
        {"out-of-range byte in hex", 0, 300, 0, true, true, false, false, ",", "12C", "300", "0"},
        {"last byte region base", 560, 0x34, 0x12, false, false, false, false, "0", "52", "4660", "18"},
        {"word region 14 bits", 576, 0xFF, 0xFF, false, false, false, false, "1", "255", "16383", ""},
        {"word region hex", 576, 0xFF, 0xFF, false, true, true, false, "1", "FF", "3FFF", ""},
        {"word region not signed", 576, 0xFF, 0xFF, false, false, false, true, "1", "255", "16383", ""},
        {"word region high bits", 688, 0x34, 0xC1, false, false, false, false, "0", "52", "308", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panelData[1] = {};
        setBytes(1, {c.b0, c.b1});
        settings.panelBase[1] = static_cast<std::int16_t>(c.base);
        auto& pc = panel(1);
        pc.chkAscii.checked = c.ascii;
        pc.chkHex.checked = c.hex;
        pc.chkHexW.checked = c.hexW;
        pc.chkSigno.checked = c.signo;
        view.RefreshSource(1);
        EXPECT_EQ(cell(1, 1, 1), c.bit);
        EXPECT_EQ(cell(1, 1, 2), c.byte);
        EXPECT_EQ(cell(1, 1, 3), c.word1);
        EXPECT_EQ(cell(1, 2, 3), c.word2);
    }
}

TEST_F(PanelViewTest, AsciiOfByteZeroIsTheNulCharacter) {
    panel(0).chkAscii.checked = true;
    view.RefreshSource(0);
    EXPECT_EQ(cell(0, 1, 1), std::string(1, '\0'));
}

TEST_F(PanelViewTest, RowSixteenOfTheByteRegionNeverGetsAWord) {
    cell(0, 16, 3) = "kept";
    setBytes(0, {});
    panelData[0][15] = 7;
    view.RefreshSource(0);
    EXPECT_EQ(cell(0, 16, 1), "1");
    EXPECT_EQ(cell(0, 16, 2), "7");
    EXPECT_EQ(cell(0, 16, 3), "kept");

    // Blank after a refresh in the word region, "*" after a mark that was taken away again.
    settings.panelBase[0] = 576;
    view.RefreshSource(0);
    settings.panelBase[0] = 0;
    view.RefreshSource(0);
    EXPECT_EQ(cell(0, 16, 3), "");
    rowMarked[16][0] = 1;
    view.RefreshSource(0);
    rowMarked[16][0] = 0;
    view.RefreshSource(0);
    EXPECT_EQ(cell(0, 16, 3), "*");
    EXPECT_EQ(cell(0, 16, 2), "7");
}

TEST_F(PanelViewTest, MarkedRowsShowStarsUntilUnmarked) {
    equNames[3] = "MOTOR";
    view.FillEquColumn(2);
    setBytes(2, {1, 2, 3, 4, 5});
    rowMarked[4][2] = 1;
    view.RefreshSource(2);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(cell(2, 4, c), "*");
    EXPECT_EQ(cell(2, 4, 0), "3");
    EXPECT_EQ(cell(2, 4, 4), "MOTOR");
    EXPECT_EQ(cell(2, 3, 3), std::to_string(3 + 256 * 4));  // the row above still reads the marked byte
    EXPECT_EQ(panelData[2][3], 4);
    rowMarked[4][2] = 0;
    view.RefreshSource(2);
    EXPECT_EQ(cell(2, 4, 2), "4");
    EXPECT_EQ(cell(2, 4, 3), std::to_string(4 + 256 * 5));
}

TEST_F(PanelViewTest, OtherSourcesChangeNoPanel) {
    setBytes(0, {9, 9, 9});
    const MainWindowControls before = window;
    for (int source : {-1, 3, 4, 6, 7, 8, 9}) view.RefreshSource(source);
    EXPECT_TRUE(refreshedSources.empty());
    view.RefreshSource(5);  // the peripheral status is announced, no panel changes
    EXPECT_EQ(refreshedSources, std::vector<int>{5});
    for (int p = 0; p < 3; ++p) EXPECT_EQ(grid(p).cells(), before.panels[p].grDatos.cells());
    EXPECT_TRUE(samples.empty());

    peripheralView.disconnect();
    view.RefreshSource(5);  // nobody listening: nothing happens
}

TEST_F(PanelViewTest, OptionsTakeEffectAtTheNextRefreshAndTheCurrentCellStays) {
    setBytes(0, {10});
    view.RefreshSource(0);
    panel(0).chkHex.checked = true;
    EXPECT_EQ(cell(0, 1, 2), "10");
    grid(0).row = 7;
    grid(0).col = 2;
    view.RefreshSource(0);
    EXPECT_EQ(cell(0, 1, 2), "0A");
    EXPECT_EQ(grid(0).row, 7);
    EXPECT_EQ(grid(0).col, 2);
}

struct AddressCase {
    int base;
    std::vector<std::string> rows;  // column 0, rows 1..16
};

TEST_F(PanelViewTest, AddressColumnFollowsTheRegion) {
    const AddressCase cases[] = {
        {0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {560,
         {"560", "561", "562", "563", "564", "565", "566", "567", "568", "569", "570", "571", "572", "573",
          "574", "575"}},
        {576, {"512", "", "513", "", "514", "", "515", "", "516", "", "517", "", "518", "", "519", ""}},
        {592, {"520", "", "521", "", "522", "", "523", "", "524", "", "525", "", "526", "", "527", ""}},
        {688, {"568", "", "569", "", "570", "", "571", "", "572", "", "573", "", "574", "", "575", ""}},
    };
    for (const auto& c : cases) {
        settings.panelBase[1] = static_cast<std::int16_t>(c.base);
        view.FillAddressColumn(1);
        for (int r = 1; r <= 16; ++r)
            EXPECT_EQ(cell(1, r, 0), c.rows[r - 1]) << "base " << c.base << " row " << r;
        EXPECT_EQ(cell(1, 0, 0), "Dir");
    }
}

TEST_F(PanelViewTest, NameColumnIsWrittenInTheByteRegionOnly) {
    for (int a = 0; a < EQU_NAME_COUNT; ++a) equNames[a] = "N" + std::to_string(a);
    settings.panelBase[0] = 560;
    view.FillEquColumn(0);
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(cell(0, r, 4), "N" + std::to_string(559 + r));
    settings.panelBase[0] = 576;
    view.FillEquColumn(0);
    EXPECT_EQ(cell(0, 1, 4), "N560");
    EXPECT_EQ(cell(0, 16, 4), "N575");
}

struct FeedCase {
    const char* name;
    int base;
    bool signo, hexW;
    std::vector<int> marked;  // rows
    std::vector<std::pair<int, int>> expected;
};

TEST_F(PanelViewTest, GraphFeedOfTheLinkedPanel) {
    // Bytes 0x00 0x80 0x01 0x02 ... so words differ from row to row.
    const std::vector<std::pair<int, int>> unsignedWords = {
        {0, 0x8000},  {1, 0x0180},  {2, 0x0201},  {3, 0x0302}, {4, 0x0403},  {5, 0x0504},
        {6, 0x0605},  {7, 0x0706},  {8, 0x0807},  {9, 0x0908}, {10, 0x0A09}, {11, 0x0B0A},
        {12, 0x0C0B}, {13, 0x0D0C}, {14, 0xFF0D}, {15, 0xFF}};
    std::vector<std::pair<int, int>> signedWords = unsignedWords;
    signedWords[0].second -= 65536;
    signedWords[14].second -= 65536;
    const std::vector<std::pair<int, int>> words14 = {{0, 0x0000},  {1, 0x0000},  {2, 0x0201},  {3, 0x0201},
                                                      {4, 0x0403},  {5, 0x0403},  {6, 0x0605},  {7, 0x0605},
                                                      {8, 0x0807},  {9, 0x0807},  {10, 0x0A09}, {11, 0x0A09},
                                                      {12, 0x0C0B}, {13, 0x0C0B}, {14, 0x3F0D}, {15, 0x3F0D}};
    const FeedCase cases[] = {
        {"byte region unsigned", 0, false, false, {}, unsignedWords},
        {"byte region signed", 0, true, false, {}, signedWords},
        {"hex words feed the unsigned value", 0, true, true, {}, unsignedWords},
        {"marked rows skipped",
         0,
         false,
         false,
         {1, 16},
         {unsignedWords.begin() + 1, unsignedWords.end() - 1}},
        {"word region odd rows repeat", 576, false, false, {}, words14},
        // An odd row whose even row is marked keeps the last value computed, or 0 before any.
        {"word region after a marked even row",
         576,
         false,
         false,
         {1, 5},
         [&] {
             auto v = words14;
             v.erase(v.begin() + 4);  // row 5
             v.erase(v.begin());      // row 1
             v[0].second = 0;         // k = 1: nothing computed yet
             v[3].second = 0x0201;    // k = 5: still the word of k = 2
             return v;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setBytes(1, {0x00, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                     0xFF});
        settings.panelBase[1] = static_cast<std::int16_t>(c.base);
        panel(1).chkSigno.checked = c.signo;
        panel(1).chkHexW.checked = c.hexW;
        rowMarked = {};
        for (int r : c.marked) rowMarked[r][1] = 1;
        window.menus.mnVincPnl[1].checked = true;
        samples.clear();
        view.RefreshSource(1);
        EXPECT_EQ(samples, c.expected);
    }
}

TEST_F(PanelViewTest, OnlyThePanelWithTheCheckMarkFeedsTheGraph) {
    graph.graphLink = 0;  // the start value alone links nothing
    for (int p = 0; p < 3; ++p) view.RefreshSource(p);
    EXPECT_TRUE(samples.empty());

    window.menus.mnVincPnl[2].checked = true;
    view.RefreshSource(0);
    view.RefreshSource(1);
    EXPECT_TRUE(samples.empty());
    view.RefreshSource(2);
    EXPECT_EQ(samples.size(), 16u);

    view.RefreshSource(2);  // no graph listening: the grid is still drawn
    EXPECT_EQ(cell(2, 1, 2), "0");
}

}  // namespace
}  // namespace visor::test
