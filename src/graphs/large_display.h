// A large display: one byte or word of the panel data in big digits, to be read from a distance.
// Each of the three windows has its own panel, item and byte/word and decimal/hexadecimal
// choices and reads panelData on its own timer, outside the acquisition loop, so it shows
// whatever the loop or the editor last put there.
#pragma once

#include <memory>
#include <string>

#include "forms/controls.h"
#include "link/panel_data.h"
#include "platform/event_loop.h"

namespace visor {

constexpr int LARGE_DISPLAY_COUNT = 3;
constexpr int LARGE_DISPLAY_TICK_MS = 333;

// Where each display's window comes up, by display number 0..2 (frmNG, frmNG2, frmNG3).
constexpr Rect LARGE_DISPLAY_RECTS[LARGE_DISPLAY_COUNT] = {
    {1755, 2235, 4650, 1905}, {120, 2955, 4650, 1905}, {120, 5265, 4650, 1905}};

struct LargeDisplayWindowControls {
    WindowState window;
    Label lbD{"00000"};
    Label Label2{"Item"};
    ComboBox cbItem;
    Label Label3{"Panel"};
    ComboBox cbPanel;
    CheckBox chkByte{"Byte"};
    CheckBox chkHex{"HEX"};
    bool operator==(const LargeDisplayWindowControls&) const = default;
};

// The text of the big label for item `item` (0..15) of data source `panel`: the byte alone, or
// the word it starts (low byte first; item 15 has no high byte), in decimal or as upper-case
// hexadecimal followed by " h".
std::string LargeDisplayText(const PanelData& panelData, int panel, int item, bool byteOnly, bool hex);

class LargeDisplay {
public:
    LargeDisplay(EventLoop& events, const PanelData& panelData, Rect rect);
    LargeDisplay(const LargeDisplay&) = delete;  // its timer calls back into this object
    LargeDisplay& operator=(const LargeDisplay&) = delete;

    // Its menu item: a closed window comes up afresh on item 0 of panel 0, word, decimal; an open
    // one keeps its choices and comes to the front.
    void Show();
    // The window's close command: the window and its choices are gone.
    void Close();
    // The user's choices; the big label follows on the next tick.
    void SelectItem(int index);
    void SelectPanel(int index);
    void SetByte(bool checked) { controls.chkByte.checked = checked; }
    void SetHex(bool checked) { controls.chkHex.checked = checked; }
    // Every 333 ms while the window exists.
    void LargeDisplayTick();

    LargeDisplayWindowControls controls;

private:
    const PanelData& panelData_;
    Rect rect_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace visor
