// What a window relies on to refresh a grid cheaply: the compare of short texts, which reads them
// a word at a time, against the plain compare of std::string (every length around the words'
// sizes, a difference at every place), and the control records' compares built on it; and the
// grid's stamp, by which a window's copy of a grid skips the compare while the grid is untouched,
// followed through every way a grid changes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/controls.h"

namespace visor {
namespace {

TEST(SameShortText, AgreesWithThePlainCompareAtEveryLengthAndPlace) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string a;
        for (std::size_t i = 0; i < size; ++i) a += static_cast<char>('A' + (i * 7) % 26);
        const std::string same = a;  // another buffer, the same bytes
        EXPECT_TRUE(SameShortText(a, same)) << "size " << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string b = a;
            b[at] = static_cast<char>(b[at] ^ 0x20);
            EXPECT_FALSE(SameShortText(a, b)) << "size " << size << ", differs at " << at;
            b[at] = static_cast<char>(0x80 | a[at]);  // a byte of a UTF-8 sequence
            EXPECT_FALSE(SameShortText(a, b)) << "size " << size << ", differs at " << at;
        }
        EXPECT_FALSE(SameShortText(a, a + 'x')) << "size " << size;
        EXPECT_FALSE(SameShortText(a + 'x', a)) << "size " << size;
    }
}

TEST(SameShortText, TextsThatDifferOnlyInTheMiddleOrAtTheEnds) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"", "", true},
        {"0", "1", false},
        {"ab", "aB", false},
        {"abc", "aXc", false},      // only the middle byte differs
        {"12345", "12X45", false},  // inside the overlap of the two halves
        {"0000000100000001", "0000000100000011", false},
        {"Recibir una sola ve&z ", "Recibir una sola ve&z ", true},
        {"Recibir una sola ve&z ", "Recibir una sola vez& ", false},
        {"Vinculado panel &1 (de 32 bytes)", "Vinculado panel &1 (de 32 bytes)", true},
        {"Vinculado panel &1 (de 32 bytes)", "Vinculado panel &1 (dE 32 bytes)", false},
        {"a text longer than the thirty-two bytes read a word at a time",
         "a text longer than the thirty-two bytes read a word at a timE", false},
        {"Dirección", "Direcci\xc3\xb2n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameShortText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameShortText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

// Every field of each control record counts in its compare. The bindings name every field: a
// record that gains one fails to build here until its compare and this test take it in.
template <class Record, class Change>
void ChangingItDiffers(const Record& base, Change change, const char* field) {
    Record changed = base;
    change(changed);
    EXPECT_FALSE(changed == base) << field;
    EXPECT_TRUE(Record(changed) == changed) << field;
}

TEST(ControlRecords, EveryFieldCountsInTheCompare) {
    const auto text = [](std::string& t) { t += "x"; };
    const auto flip = [](bool& b) { b = !b; };
    {
        Button b{"Enviar"};
        auto& [caption, enabled, visible] = b;
        EXPECT_TRUE(b == Button{"Enviar"});
        ChangingItDiffers(
            b, [&](Button& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](Button& r) { flip(r.enabled); }, "enabled");
        ChangingItDiffers(
            b, [&](Button& r) { flip(r.visible); }, "visible");
        (void)caption, (void)enabled, (void)visible;
    }
    {
        CheckBox b{"Hex"};
        auto& [caption, checked, enabled] = b;
        ChangingItDiffers(
            b, [&](CheckBox& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](CheckBox& r) { flip(r.checked); }, "checked");
        ChangingItDiffers(
            b, [&](CheckBox& r) { flip(r.enabled); }, "enabled");
        (void)caption, (void)checked, (void)enabled;
    }
    {
        OptionButton b{"A"};
        auto& [caption, selected] = b;
        ChangingItDiffers(
            b, [&](OptionButton& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](OptionButton& r) { flip(r.selected); }, "selected");
        (void)caption, (void)selected;
    }
    {
        TextBox b{"0"};
        auto& [boxText, enabled, visible, rect, focus] = b;
        ChangingItDiffers(
            b, [&](TextBox& r) { text(r.text); }, "text");
        ChangingItDiffers(
            b, [&](TextBox& r) { flip(r.enabled); }, "enabled");
        ChangingItDiffers(
            b, [&](TextBox& r) { flip(r.visible); }, "visible");
        ChangingItDiffers(
            b, [&](TextBox& r) { r.rect.top = 1; }, "rect");
        ChangingItDiffers(
            b, [&](TextBox& r) { r.focus.Ask(); }, "focus");
        (void)boxText, (void)enabled, (void)visible, (void)rect, (void)focus;
    }
    {
        Label b{"", COLOUR_LIGHT_GREEN};
        auto& [caption, colour] = b;
        ChangingItDiffers(
            b, [&](Label& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](Label& r) { r.colour = COLOUR_BACKGROUND; }, "colour");
        (void)caption, (void)colour;
    }
    {
        BevelPanel b{"1"};
        auto& [caption, pressed] = b;
        ChangingItDiffers(
            b, [&](BevelPanel& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](BevelPanel& r) { flip(r.pressed); }, "pressed");
        (void)caption, (void)pressed;
    }
    {
        MenuItem b{"&Recibir"};
        auto& [caption, enabled, checked, visible] = b;
        ChangingItDiffers(
            b, [&](MenuItem& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](MenuItem& r) { flip(r.enabled); }, "enabled");
        ChangingItDiffers(
            b, [&](MenuItem& r) { flip(r.checked); }, "checked");
        ChangingItDiffers(
            b, [&](MenuItem& r) { flip(r.visible); }, "visible");
        (void)caption, (void)enabled, (void)checked, (void)visible;
    }
    {
        Frame b{"Panel 1"};
        auto& [caption, enabled] = b;
        ChangingItDiffers(
            b, [&](Frame& r) { text(r.caption); }, "caption");
        ChangingItDiffers(
            b, [&](Frame& r) { flip(r.enabled); }, "enabled");
        (void)caption, (void)enabled;
    }
}

using SmallGrid = Grid<3, 2>;
using Cell = std::pair<int, int>;

// What a window's copy takes from `grid`: the cells it found changed.
std::vector<Cell> Take(SmallGrid& shown, const SmallGrid& grid) {
    std::vector<Cell> changed;
    shown.TakeCells(grid, [&](int r, int c) { changed.emplace_back(r, c); });
    EXPECT_EQ(shown.cells(), grid.cells());
    return changed;
}

TEST(GridStamp, TheCopyTakesExactlyTheChangedCellsWhicheverWayTheGridChanged) {
    SmallGrid grid;
    SmallGrid shown;
    EXPECT_TRUE(Take(shown, grid).empty());  // both just made, empty

    grid.at(0, 1) = "12";
    grid.at(2, 0) = "00000001";
    EXPECT_EQ(Take(shown, grid), (std::vector<Cell>{{0, 1}, {2, 0}}));
    EXPECT_TRUE(Take(shown, grid).empty());  // untouched since

    grid.at(0, 1) = "13";
    grid.at(0, 1) = "12";  // written, and back to what the copy holds
    EXPECT_TRUE(Take(shown, grid).empty());

    // Replaced whole by another grid, by an older copy of itself, by a fresh one.
    const SmallGrid older = grid;
    SmallGrid other = grid;
    other.at(1, 1) = "x";
    grid = other;
    EXPECT_EQ(Take(shown, grid), (std::vector<Cell>{{1, 1}}));
    grid = older;
    EXPECT_EQ(Take(shown, grid), (std::vector<Cell>{{1, 1}}));
    grid = SmallGrid{};
    EXPECT_EQ(Take(shown, grid), (std::vector<Cell>{{0, 1}, {2, 0}}));

    // Moved: the grid moved from keeps its cells, so a copy of it stays true.
    SmallGrid moved = other;
    SmallGrid shownMoved;
    Take(shownMoved, moved);
    grid = std::move(moved);
    EXPECT_EQ(Take(shown, grid), (std::vector<Cell>{{0, 1}, {1, 1}, {2, 0}}));
    EXPECT_TRUE(Take(shownMoved, moved).empty());
    EXPECT_EQ(moved.at(1, 1), "x");
}

TEST(GridStamp, EqualGridsCompareEqualWhateverTheirStamps) {
    SmallGrid a;
    SmallGrid b;
    a.at(1, 0) = "7";
    EXPECT_FALSE(a == b);
    b.at(1, 0) = "7";
    EXPECT_TRUE(a == b);  // the same cells, written apart
    const SmallGrid copy = a;
    EXPECT_TRUE(copy == a);
    a.row = 2;
    EXPECT_FALSE(copy == a);  // the current cell counts too
}

}  // namespace
}  // namespace visor
