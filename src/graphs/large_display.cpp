#include "graphs/large_display.h"

namespace visor {

namespace {

constexpr int ITEM_COUNT = 16;
constexpr int PANEL_CHOICES = LARGE_DISPLAY_PANELS;

ComboBox NumberList(int count) {
    ComboBox list;
    for (int n = 0; n < count; ++n) list.items.push_back(std::to_string(n));
    list.listIndex = 0;
    return list;
}

}  // namespace

LargeDisplay::LargeDisplay(EventLoop& events, const HeldReadings& readings, Rect rect)
    : readings_(readings), rect_(rect), timer_(events.createTimer([this] { LargeDisplayTick(); })) {
    controls.window.rect = rect_;
}

void LargeDisplay::Show() {
    if (controls.window.exists) {
        controls.window.toFront.Ask();  // the menu asks for a window already open
        return;
    }
    controls = LargeDisplayWindowControls{};
    controls.window = WindowState{true, true, false, rect_};
    controls.cbItem = NumberList(ITEM_COUNT);
    controls.cbPanel = NumberList(PANEL_CHOICES);
    timer_->setInterval(LARGE_DISPLAY_TICK_MS);
}

void LargeDisplay::Close() {
    timer_->setInterval(0);
    controls.window.visible = false;
    controls.window.exists = false;
}

void LargeDisplay::SelectItem(int index) {
    if (index >= 0 && index < static_cast<int>(controls.cbItem.items.size()))
        controls.cbItem.listIndex = index;
}

void LargeDisplay::SelectPanel(int index) {
    if (index >= 0 && index < static_cast<int>(controls.cbPanel.items.size()))
        controls.cbPanel.listIndex = index;
}

void LargeDisplay::LargeDisplayTick() {
    if (!controls.window.exists) return;
    controls.lbD.caption = LargeDisplayText(readings_[controls.cbPanel.listIndex], controls.cbItem.listIndex,
                                            controls.chkByte.checked, controls.chkHex.checked);
}

}  // namespace visor
