// Edit mode and the commit, the cell editor's placement, movement and column rules, and the
// fill buttons.
#include "monitor/panel_editing.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace visor::test {
namespace {

class PanelEditingTest : public PanelFixture {
protected:
    // Selects a cell and opens the editor on it, as a click in edit mode does.
    void openEditor(int p, int row, int col) {
        if (settings.panelMode[p] != MODE_EDITING) editing.ToggleEdit(p);
        grid(p).row = row;
        grid(p).col = col;
        editing.GridClick(p);
        ASSERT_TRUE(panel(p).txtEditDato.visible);
    }
    // Types text one character at a time, as keystrokes change the editor's text.
    void type(int p, const std::string& text) {
        std::string typed = panel(p).txtEditDato.text;
        for (char ch : text) editing.EditorTextChanged(p, typed += ch);
    }

    void expectEditMode(int p, bool editMode) {
        EXPECT_EQ(panel(p).cmdEnvio.caption, editMode ? "OK" : "Enviar");
        EXPECT_EQ(panel(p).cmdNewDir.enabled, !editMode);
        EXPECT_EQ(window.chkPanelEnabled[p].enabled, !editMode);
        EXPECT_EQ(panel(p).cmdCancelarEnvio.visible, editMode);
    }
};

TEST_F(PanelEditingTest, EnteringEditModeLocksAddressAndActivation) {
    editing.ToggleEdit(1);
    expectEditMode(1, true);
    EXPECT_EQ(settings.panelMode[1], MODE_EDITING);
    EXPECT_TRUE(panel(1).cmdFillByte.enabled);
    EXPECT_TRUE(panel(1).cmdFillWord.enabled);
    for (int other : {0, 2}) {
        expectEditMode(other, false);
        EXPECT_EQ(settings.panelMode[other], MODE_IDLE);
    }
    EXPECT_TRUE(writes.empty());
}

TEST_F(PanelEditingTest, CommitWhileIdleWritesOnce) {
    openEditor(0, 3, 2);
    editing.ToggleEdit(0);
    expectEditMode(0, false);
    EXPECT_FALSE(panel(0).txtEditDato.visible);
    EXPECT_EQ(writes, std::vector<int>{0});
    EXPECT_EQ(settings.panelMode[0], MODE_IDLE);  // the block write has finished
}

TEST_F(PanelEditingTest, CommitWhileRunningLeavesTheWriteToTheLoop) {
    acquisitionIdle = false;
    openEditor(2, 1, 1);
    editing.ToggleEdit(2);
    expectEditMode(2, false);
    EXPECT_FALSE(panel(2).txtEditDato.visible);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(settings.panelMode[2], MODE_WRITE_PENDING);

    // "Enviar" again before the loop's turn: back to editing; the next commit sends the bytes then.
    editing.ToggleEdit(2);
    EXPECT_EQ(settings.panelMode[2], MODE_EDITING);
    acquisitionIdle = true;
    editing.ToggleEdit(2);
    EXPECT_EQ(writes, std::vector<int>{2});
}

TEST_F(PanelEditingTest, CancelSendsNothingAndKeepsTheEditedValues) {
    openEditor(0, 1, 2);
    type(0, "77");
    editing.CancelEdit(0);
    expectEditMode(0, false);
    EXPECT_EQ(settings.panelMode[0], MODE_IDLE);
    EXPECT_FALSE(panel(0).txtEditDato.visible);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(panelData[0][0], 77);
    EXPECT_EQ(cell(0, 1, 2), "77");
}

TEST_F(PanelEditingTest, ClickOutsideEditModeRenamesOnlyFromTheNameColumn) {
    for (int col = 0; col < 4; ++col) {
        grid(1).col = col;
        grid(1).row = 5;
        editing.GridClick(1);
    }
    EXPECT_TRUE(renames.empty());
    EXPECT_FALSE(panel(1).txtEditDato.visible);
    grid(1).col = 4;
    editing.GridClick(1);
    EXPECT_EQ(renames, std::vector<int>{1});

    nameCells.disconnect();
    editing.GridClick(1);  // no name editor listening: nothing
}

TEST_F(PanelEditingTest, DoubleClickStartsEditingAtTheCellAndCommitsTheSecondTime) {
    grid(0).row = 4;
    grid(0).col = 3;
    editing.GridDoubleClick(0);
    EXPECT_EQ(settings.panelMode[0], MODE_EDITING);
    EXPECT_TRUE(panel(0).txtEditDato.visible);
    EXPECT_EQ(editing.editRow[0], 4);
    EXPECT_EQ(editing.editCol[0], 3);

    editing.GridDoubleClick(0);
    EXPECT_EQ(writes, std::vector<int>{0});
    EXPECT_FALSE(panel(0).txtEditDato.visible);
    EXPECT_TRUE(renames.empty());  // the click after the commit was not in the name column
}

struct PlacementCase {
    int row, col;
    int left, top, width;
};

TEST_F(PanelEditingTest, EditorIsPlacedOverTheCell) {
    // Columns 400, 250, 400, 700 wide and rows 225 high, each x 1.06 and rounded (halves to even).
    const PlacementCase cases[] = {
        {1, 0, 60, 1558, 400},    {1, 1, 484, 1558, 250}, {1, 2, 749, 1558, 400},  {1, 3, 1173, 1558, 700},
        {1, 4, 1915, 1558, 1445}, {2, 2, 749, 1796, 400}, {8, 3, 1173, 3224, 700}, {16, 2, 749, 5128, 400},
    };
    editing.ToggleEdit(0);
    for (const auto& c : cases) {
        grid(0).row = c.row;
        grid(0).col = c.col;
        cell(0, c.row, c.col) = "cell " + std::to_string(c.row);
        const unsigned focusBefore = panel(0).txtEditDato.focus.asked;
        editing.GridClick(0);
        const TextBox& editor = panel(0).txtEditDato;
        EXPECT_EQ(editor.rect.left, c.left) << c.row << "," << c.col;
        EXPECT_EQ(editor.rect.top, c.top) << c.row << "," << c.col;
        EXPECT_EQ(editor.rect.width, c.width);
        EXPECT_EQ(editor.rect.height, EDITOR_HEIGHT);
        EXPECT_EQ(editor.text, "cell " + std::to_string(c.row));
        EXPECT_TRUE(editor.visible);
        EXPECT_EQ(editor.focus.asked, focusBefore + 1);
    }
    EXPECT_TRUE(desktop.messages.empty());  // loading a cell is not an edit
}

TEST_F(PanelEditingTest, OpeningOnAMarkedCellStoresNothing) {
    setBytes(1, {5});
    rowMarked[1][1] = 1;
    view.RefreshSource(1);
    openEditor(1, 1, 2);
    EXPECT_EQ(panel(1).txtEditDato.text, "*");
    EXPECT_EQ(panelData[1][0], 5);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PanelEditingTest, HeaderRowOpensNoEditor) {
    editing.ToggleEdit(0);
    grid(0).row = 0;
    grid(0).col = 2;
    editing.GridClick(0);
    EXPECT_FALSE(panel(0).txtEditDato.visible);
    editing.EditorTextChanged(0, "9");
    EXPECT_EQ(bytes(0), std::vector<int>(16, 0));
}

struct TypingCase {
    const char* name;
    int base, row, col;
    bool hex, hexW, signo;
    std::vector<int> before;  // bytes from k = 0
    std::string typed;        // one keystroke per character
    std::vector<int> after;   // bytes from k = 0
    std::string message;      // "" when none
    std::string cellText;     // the edited cell once typed
};

TEST_F(PanelEditingTest, TypedValuesByColumn) {
    const TypingCase cases[] = {
        {"byte", 0, 1, 2, false, false, false, {}, "255", {255}, "", "255"},
        {"byte too large",
         0,
         1,
         2,
         false,
         false,
         false,
         {},
         "256",
         {25},
         "El valor debe estar entre 0 y 255",
         "25"},
        {"byte negative", 0, 1, 2, false, false, false, {9}, "-", {0}, "", "0"},
        {"byte huge",
         0,
         1,
         2,
         false,
         false,
         false,
         {},
         "99999999999999999999",
         {99},
         "El valor debe estar entre 0 y 255",
         "99"},
        {"bit sets bit 0 only", 0, 1, 1, true, false, false, {0x40}, "1", {0x41}, "", "1"},
        {"bit clears bit 0 only", 0, 2, 1, false, false, false, {0, 0xFF}, "0", {0, 0xFE}, "", "0"},
        {"bit too large",
         0,
         1,
         1,
         false,
         false,
         false,
         {0x40},
         "2",
         {0x40},
         "El valor debe estar entre 0 y 1",
         "0"},
        {"byte hex", 0, 1, 2, true, false, false, {}, "1F", {31}, "", "1F"},
        {"byte hex too large",
         0,
         1,
         2,
         true,
         false,
         false,
         {},
         "100",
         {0x10},
         "El valor debe estar entre 0 y FF",
         "10"},
        {"word -1", 0, 1, 3, false, false, true, {}, "-1", {0xFF, 0xFF}, "", "-1"},
        {"word -1 unsigned view", 0, 1, 3, false, false, false, {}, "-1", {0xFF, 0xFF}, "", "65535"},
        {"word too large",
         0,
         3,
         3,
         false,
         false,
         false,
         {},
         "40000",
         {0, 0, 0xA0, 0x0F},
         "El valor debe estar entre -32768 y 32767",
         "4000"},
        {"word lowest", 0, 1, 3, false, false, true, {}, "-32768", {0x00, 0x80}, "", "-32768"},
        {"word hex", 0, 2, 3, false, true, false, {}, "12AB", {0, 0xAB, 0x12}, "", "12AB"},
        {"word hex FFFF", 0, 1, 3, false, true, false, {}, "FFFF", {0xFF, 0xFF}, "", "FFFF"},
        {"word hex too large",
         0,
         1,
         3,
         false,
         true,
         false,
         {},
         "10000",
         {0x00, 0x10},
         "El valor debe estar entre 0 y FFFF",
         "1000"},
        {"word region odd row writes two words' bytes",
         576,
         2,
         3,
         false,
         false,
         false,
         {},
         "1000",
         {0, 0xE8, 0x03},
         "",
         ""},
        {"word region keeps 16 bits, shows 14",
         576,
         1,
         3,
         false,
         false,
         false,
         {},
         "-1",
         {0xFF, 0xFF},
         "",
         "16383"},
        {"address column stores nothing", 0, 1, 0, false, false, false, {3}, "7", {3}, "", "0"},
        {"name column stores nothing", 0, 1, 4, false, false, false, {3}, "7", {3}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panelData[0] = {};
        for (std::size_t k = 0; k < c.before.size(); ++k)
            panelData[0][k] = static_cast<std::int16_t>(c.before[k]);
        settings.panelBase[0] = static_cast<std::int16_t>(c.base);
        view.FillAddressColumn(0);
        panel(0).chkHex.checked = c.hex;
        panel(0).chkHexW.checked = c.hexW;
        panel(0).chkSigno.checked = c.signo;
        view.RefreshSource(0);
        desktop.messages.clear();
        openEditor(0, c.row, c.col);
        panel(0).txtEditDato.text = "";  // the first keystroke replaces the selected text
        type(0, c.typed);

        std::vector<int> expected(16, 0);
        for (std::size_t k = 0; k < c.after.size(); ++k) expected[k] = c.after[k];
        EXPECT_EQ(bytes(0), expected);
        if (c.message.empty()) {
            EXPECT_TRUE(desktop.messages.empty());
        } else {
            // One message for each keystroke that leaves the value out of range.
            ASSERT_FALSE(desktop.messages.empty());
            for (const auto& m : desktop.messages) {
                EXPECT_EQ(m.text, c.message);
                EXPECT_EQ(m.title, "Error");
                EXPECT_EQ(m.style, MB_ICON_QUESTION);
            }
        }
        EXPECT_EQ(cell(0, c.row, c.col), c.cellText);
        EXPECT_TRUE(panel(0).txtEditDato.visible);
        EXPECT_EQ(panel(0).txtEditDato.text, c.typed);
        editing.CancelEdit(0);
    }
}

TEST_F(PanelEditingTest, EachKeystrokeStoresAndRedraws) {
    openEditor(0, 1, 2);
    std::vector<std::pair<int, std::string>> seen;
    for (const char* text : {"2", "25", "255"}) {
        editing.EditorTextChanged(0, text);
        seen.emplace_back(panelData[0][0], cell(0, 1, 2));
    }
    const std::vector<std::pair<int, std::string>> expected = {{2, "2"}, {25, "25"}, {255, "255"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(cell(0, 1, 3), "255");  // the word column is redrawn as well
}

TEST_F(PanelEditingTest, WordOfRowSixteenCannotBeChanged) {
    cell(0, 16, 3) = "old";
    openEditor(0, 16, 3);
    cell(0, 16, 2) = "not redrawn";
    editing.EditorTextChanged(0, "5");
    EXPECT_EQ(bytes(0), std::vector<int>(16, 0));
    EXPECT_EQ(cell(0, 16, 3), "old");
    EXPECT_EQ(cell(0, 16, 2), "not redrawn");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PanelEditingTest, HiddenEditorIgnoresText) {
    editing.ToggleEdit(0);
    editing.editRow[0] = 1;
    editing.editCol[0] = 2;
    panel(0).txtEditDato.text = "9";
    editing.ApplyEditorText(0);
    EXPECT_EQ(panelData[0][0], 0);
}

struct MoveCase {
    int startRow;
    std::vector<int> keys;
    int row, top;
};

TEST_F(PanelEditingTest, ArrowsMoveTheEditorByRows) {
    // h = 4155 / (17 x 1.03) = 237.29; row 1 opens at top 1558, row 16 at 5128.
    const MoveCase cases[] = {
        {1, {KEY_DOWN}, 2, 1795},
        {1, {KEY_DOWN, KEY_DOWN}, 3, 2032},
        {2, {KEY_UP}, 1, 1559},
        {1, {KEY_UP}, 1, 1557},  // stays on the first data row
        {1, {KEY_UP, KEY_UP}, 1, 1557},
        {15, {KEY_DOWN}, 16, 5127},
        {16, {KEY_DOWN}, 1, 1557},  // wraps to the first data row
        {16, {KEY_DOWN, KEY_DOWN}, 2, 1794},
    };
    for (int r = 1; r <= 16; ++r) cell(0, r, 2) = "r" + std::to_string(r);
    setBytes(0, {1, 2, 3});
    const auto before = bytes(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from row " << c.startRow << ", " << c.keys.size() << " keys");
        openEditor(0, c.startRow, 2);
        const unsigned focusBefore = panel(0).txtEditDato.focus.asked;
        for (int key : c.keys) editing.MoveEditor(0, key);
        EXPECT_EQ(editing.editRow[0], c.row);
        EXPECT_EQ(editing.editCol[0], 2);
        EXPECT_EQ(panel(0).txtEditDato.rect.top, c.top);
        EXPECT_EQ(panel(0).txtEditDato.rect.left, 749);
        EXPECT_EQ(grid(0).row, c.row);
        EXPECT_EQ(grid(0).col, 2);
        EXPECT_EQ(panel(0).txtEditDato.text, "r" + std::to_string(c.row));
        EXPECT_EQ(panel(0).txtEditDato.focus.asked, focusBefore + c.keys.size());
    }
    EXPECT_EQ(bytes(0), before);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PanelEditingTest, OtherKeysLeaveTheEditorAlone) {
    openEditor(0, 5, 2);
    const TextBox before = panel(0).txtEditDato;
    for (int key : {KEY_LEFT, KEY_RIGHT, 8, 65, 0}) editing.MoveEditor(0, key);
    EXPECT_EQ(editing.editRow[0], 5);
    EXPECT_EQ(panel(0).txtEditDato.rect.top, before.rect.top);
    EXPECT_EQ(settings.panelMode[0], MODE_EDITING);
}

TEST_F(PanelEditingTest, EnterCommitsAndEscapeCancels) {
    openEditor(0, 5, 2);
    editing.MoveEditor(0, KEY_RETURN);
    EXPECT_EQ(writes, std::vector<int>{0});
    expectEditMode(0, false);

    openEditor(1, 5, 2);
    editing.MoveEditor(1, KEY_ESCAPE);
    EXPECT_EQ(writes, std::vector<int>{0});
    EXPECT_EQ(settings.panelMode[1], MODE_IDLE);
    EXPECT_FALSE(panel(1).txtEditDato.visible);
}

TEST_F(PanelEditingTest, ByteFillEntersEditModeAndShowsTheTextAsTyped) {
    cell(0, 1, 3) = "word";
    panel(0).txtFillByte.text = " 7.4";
    editing.FillBytes(0);
    expectEditMode(0, true);
    EXPECT_EQ(settings.panelMode[0], MODE_EDITING);
    EXPECT_EQ(bytes(0), std::vector<int>(16, 7));
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(cell(0, r, 2), " 7.4");
    EXPECT_EQ(cell(0, 1, 3), "word");  // not redrawn
    EXPECT_TRUE(writes.empty());

    editing.FillBytes(0);  // already editing: stays in edit mode
    EXPECT_EQ(settings.panelMode[0], MODE_EDITING);
    editing.ToggleEdit(0);
    EXPECT_EQ(writes, std::vector<int>{0});
}

TEST_F(PanelEditingTest, WordFillSpreadsTheSixteenBitPattern) {
    panel(1).txtFillWord.text = "258";
    editing.FillWords(1);
    expectEditMode(1, true);
    const std::vector<int> pairs = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    EXPECT_EQ(bytes(1), pairs);
    for (int r = 1; r <= 16; r += 2) EXPECT_EQ(cell(1, r, 3), "258");
    for (int r = 2; r <= 16; r += 2) EXPECT_EQ(cell(1, r, 3), "");

    panel(1).txtFillWord.text = "-2";
    editing.FillWords(1);
    EXPECT_EQ(panelData[1][14], 0xFE);
    EXPECT_EQ(panelData[1][15], 0xFF);
    panel(1).txtFillWord.text = "-32768";
    editing.FillWords(1);
    EXPECT_EQ(panelData[1][0], 0x00);
    EXPECT_EQ(panelData[1][1], 0x80);
    EXPECT_TRUE(desktop.messages.empty());
}

struct RefusedFill {
    bool word;
    std::string text;
    std::string message;
};

TEST_F(PanelEditingTest, FillValuesThatDoNotFitAreRefused) {
    const RefusedFill cases[] = {
        {false, "256", "El valor debe estar entre 0 y 255"},
        {false, "-1", "El valor debe estar entre 0 y 255"},
        {false, "99999999999999999999", "El valor debe estar entre 0 y 255"},
        {true, "32768", "El valor debe estar entre -32768 y 32767"},
        {true, "-32769", "El valor debe estar entre -32768 y 32767"},
        {true, "-99999999999999999999", "El valor debe estar entre -32768 y 32767"},
    };
    setBytes(2, {1, 2, 3, 4});
    const auto before = bytes(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        editing.CancelEdit(2);
        desktop.messages.clear();
        const auto cellsBefore = grid(2).cells();
        if (c.word) {
            panel(2).txtFillWord.text = c.text;
            editing.FillWords(2);
        } else {
            panel(2).txtFillByte.text = c.text;
            editing.FillBytes(2);
        }
        expectEditMode(2, true);  // the button enters edit mode before reading its value
        EXPECT_EQ(bytes(2), before);
        EXPECT_EQ(grid(2).cells(), cellsBefore);
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, c.message);
        EXPECT_EQ(desktop.messages[0].title, "Error");
        EXPECT_EQ(desktop.messages[0].style, MB_ICON_QUESTION);
    }
}

}  // namespace
}  // namespace visor::test
