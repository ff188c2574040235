// Plain state of window controls, shared by every window. Core operations change these records;
// the Qt windows in ui/ copy them into their widgets after every event, so the whole behaviour of
// a window can be checked without a display. Geometry is in twips (15 to a pixel); a frame's
// children are placed relative to the frame. Depends on nothing else of the program.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace visor {

constexpr int TWIPS_PER_PIXEL = 15;
constexpr int TwipsToPixels(int twips) { return (twips + TWIPS_PER_PIXEL / 2) / TWIPS_PER_PIXEL; }

// Colour numbers of the sixteen-colour palette; COLOUR_BACKGROUND is the window background.
enum ColourNumber : int {
    COLOUR_BACKGROUND = -1,
    COLOUR_BLACK = 0,
    COLOUR_LIGHT_GREY = 7,
    COLOUR_DARK_GREY = 8,
    COLOUR_LIGHT_BLUE = 9,
    COLOUR_LIGHT_GREEN = 10,
    COLOUR_LIGHT_CYAN = 11,
    COLOUR_LIGHT_RED = 12,
    COLOUR_LIGHT_MAGENTA = 13,
    COLOUR_YELLOW = 14,
    COLOUR_WHITE = 15,
};
unsigned PaletteRgb(int colourNumber);  // 0xRRGGBB

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Whether two short texts are equal, compared in place: a window's record is compared with what
// it shows on every refresh, a grid's cells are a few characters each, and a library call per
// cell would cost more than the comparing. Texts of up to 32 bytes are compared a word at a time,
// with words that overlap where the length is not a multiple of theirs.
inline bool SameShortText(const std::string& a, const std::string& b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto differ8 = [x, y](std::size_t at) {
        std::uint64_t u, v;
        std::memcpy(&u, x + at, 8);
        std::memcpy(&v, y + at, 8);
        return u ^ v;
    };
    if (size >= 8) {
        if (size > 32) return std::memcmp(x, y, size) == 0;
        if ((differ8(0) | differ8(size - 8)) != 0) return false;
        return size <= 16 || (differ8(8) | differ8(size - 16)) == 0;
    }
    if (size >= 4) {
        std::uint32_t u0, v0, u1, v1;
        std::memcpy(&u0, x, 4);
        std::memcpy(&v0, y, 4);
        std::memcpy(&u1, x + size - 4, 4);
        std::memcpy(&v1, y + size - 4, 4);
        return ((u0 ^ v0) | (u1 ^ v1)) == 0;
    }
    // One to three bytes: the first, the middle and the last are all of them.
    return size == 0 || (x[0] == y[0] && x[size / 2] == y[size / 2] && x[size - 1] == y[size - 1]);
}

// The controls' records compare their texts with it, field by field; each compare names every
// field of its record (tests/unit/grid_cells_test.cpp fails to build when a field is added).
struct Button {
    std::string caption;
    bool enabled = true;
    bool visible = true;
    bool operator==(const Button& o) const {
        return enabled == o.enabled && visible == o.visible && SameShortText(caption, o.caption);
    }
};

struct CheckBox {
    std::string caption;
    bool checked = false;
    bool enabled = true;
    bool operator==(const CheckBox& o) const {
        return checked == o.checked && enabled == o.enabled && SameShortText(caption, o.caption);
    }
};

struct OptionButton {
    std::string caption;
    bool selected = false;
    bool operator==(const OptionButton& o) const {
        return selected == o.selected && SameShortText(caption, o.caption);
    }
};

// A one-shot command from the core to the window that shows a record: bring the window to the
// front, give a box the focus, pop up a menu. The core asks it; the window base carries it out at
// the window's next refresh, once however many asks came since, and lets lapse the asks made
// while the window is hidden (ui/window_base.h). The asks are counted rather than flagged, so the record
// stays a plain value that the core never has to reset and that a refresh compares like any other control.
struct Command {
    unsigned asked = 0;
    void Ask() { ++asked; }
    bool operator==(const Command&) const = default;
};

struct TextBox {
    std::string text;
    bool enabled = true;
    bool visible = true;
    Rect rect{};      // for controls the program moves (the cell editor)
    Command focus{};  // the box takes the focus with its whole text selected
    bool operator==(const TextBox& o) const {
        return enabled == o.enabled && visible == o.visible && rect == o.rect && focus == o.focus &&
               SameShortText(text, o.text);
    }
};

struct Label {
    std::string caption;
    int colour = COLOUR_BACKGROUND;
    bool operator==(const Label& o) const { return colour == o.colour && SameShortText(caption, o.caption); }
};

struct BevelPanel {
    std::string caption;
    bool pressed = false;  // inset bevel while the mouse button is down
    bool operator==(const BevelPanel& o) const {
        return pressed == o.pressed && SameShortText(caption, o.caption);
    }
};

struct MenuItem {
    std::string caption;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    bool operator==(const MenuItem& o) const {
        return enabled == o.enabled && checked == o.checked && visible == o.visible &&
               SameShortText(caption, o.caption);
    }
};

struct Frame {
    std::string caption;
    bool enabled = true;
    bool operator==(const Frame& o) const {
        return enabled == o.enabled && SameShortText(caption, o.caption);
    }
};

constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_RIGHT = 1;

// Cell texts of a grid with its current cell. The cells are read with at() and written through
// the non-const at(), which marks them changed; a reference it returns is written at once, never
// kept across a wait.
//
// The grid also carries a stamp of its cells' content: a number taken afresh, from one count of
// all grids, whenever the cells may change, and carried along when the grid is copied. Two grids
// with the same stamp hold the same cells, so a window that keeps a copy of what it shows
// (TakeCells) knows a grid untouched since without comparing its cells, as most of them are on
// every refresh.
template <int ROWS, int COLS>
struct Grid {
    static constexpr int rows = ROWS;
    static constexpr int cols = COLS;
    using Cells = std::array<std::array<std::string, COLS>, ROWS>;
    std::array<int, COLS> colWidth{};  // twips
    std::array<int, COLS> colAlign{};
    std::array<int, ROWS> rowHeight{};  // twips
    int row = 0;
    int col = 0;

    Grid() = default;
    // Copied, never moved: a grid moved from would keep its stamp without its cells.
    Grid(const Grid&) = default;
    Grid& operator=(const Grid&) = default;

    std::string& at(int r, int c) {
        stamp_ = NextStamp();
        return cells_[r][c];
    }
    const std::string& at(int r, int c) const { return cells_[r][c]; }
    const Cells& cells() const { return cells_; }

    // Makes the cells those of `from`, copying only the ones that differ, and calls
    // changed(row, col) for each of those: nothing to compare while both hold the same content.
    template <class Changed>
    void TakeCells(const Grid& from, Changed changed) {
        if (stamp_ == from.stamp_) return;
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c)
                if (!SameShortText(cells_[r][c], from.cells_[r][c])) {
                    cells_[r][c] = from.cells_[r][c];
                    changed(r, c);
                }
        stamp_ = from.stamp_;
    }

    bool operator==(const Grid& other) const {
        if (row != other.row || col != other.col || colWidth != other.colWidth ||
            colAlign != other.colAlign || rowHeight != other.rowHeight)
            return false;
        if (stamp_ == other.stamp_) return true;
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c)
                if (!SameShortText(cells_[r][c], other.cells_[r][c])) return false;
        return true;
    }

private:
    // Stamp 0 is the empty cells of a grid just made; every other stamp is used once.
    static std::uint64_t NextStamp() {
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    Cells cells_{};
    std::uint64_t stamp_ = 0;
};

// A pick-only drop-down list: its entries and the selected one (-1: none).
struct ComboBox {
    std::vector<std::string> items;
    int listIndex = -1;
    bool enabled = true;
    bool operator==(const ComboBox&) const = default;
};

// A horizontal scroll bar's range, steps and position.
struct ScrollBar {
    int minimum = 0, maximum = 100, largeStep = 10, smallStep = 1, value = 0;
    bool operator==(const ScrollBar&) const = default;
};

// Key codes the program reacts to (the platform maps its own keys onto these).
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;

// A secondary window: whether it exists and shows, and whether it was shown modally.
struct WindowState {
    bool exists = false;
    bool visible = false;
    bool modal = false;
    Rect rect;                   // outer geometry in twips
    Command toFront{};           // the open window comes to the front and takes the focus
    Command raise{};             // the open window comes above the others, the focus stays where it is
    bool activateOnShow = true;  // coming up, the window takes the focus
    bool operator==(const WindowState&) const = default;
};

// Shows a window from its menu item: one already open comes to the front instead of staying
// behind the window the user is working in.
inline void BringUp(WindowState& window) {
    if (window.visible) window.toFront.Ask();
    window.visible = true;
}

}  // namespace visor
