// A large display: one byte or word of a panel in big digits, to be read from a distance. Each of
// the three windows has its own panel, item and byte/word and decimal/hexadecimal choices and, on
// its own timer outside the acquisition loop, shows the reading each panel last held (the panel
// view's panelHeld: the last good read, edit or fill), the same reading the grid shows.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/controls.h"
#include "platform/event_loop.h"
#include "reading/panel_reading.h"

namespace visor {

constexpr int LARGE_DISPLAY_COUNT = 3;
constexpr int LARGE_DISPLAY_TICK_MS = 333;
constexpr int LARGE_DISPLAY_PANELS = 3;

// The reading each panel holds now, by panel 0..2; all zeros before the first.
using HeldReadings = std::array<PanelReading, LARGE_DISPLAY_PANELS>;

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

class LargeDisplay {
public:
    LargeDisplay(EventLoop& events, const HeldReadings& readings, Rect rect);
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
    const HeldReadings& readings_;
    Rect rect_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace visor
