#include "graphs/large_display.h"

#include <cstdio>

namespace visor {

namespace {

constexpr int ITEM_COUNT = 16;
constexpr int PANEL_CHOICES = 3;

ComboBox NumberList(int count) {
    ComboBox list;
    for (int n = 0; n < count; ++n) list.items.push_back(std::to_string(n));
    list.listIndex = 0;
    return list;
}

}  // namespace

std::string LargeDisplayText(const PanelData& panelData, int panel, int item, bool byteOnly, bool hex) {
    const auto& bytes = panelData[panel];
    // Each element holds one byte.
    unsigned v = static_cast<unsigned>(bytes[item]) & 0xFF;
    if (!byteOnly && item + 1 < ITEM_COUNT) v += 256 * (static_cast<unsigned>(bytes[item + 1]) & 0xFF);
    char text[16];
    std::snprintf(text, sizeof text, hex ? "%X h" : "%u", v);
    return text;
}

LargeDisplay::LargeDisplay(EventLoop& events, const PanelData& panelData, Rect rect)
    : panelData_(panelData), rect_(rect), timer_(events.createTimer([this] { LargeDisplayTick(); })) {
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
    controls.lbD.caption = LargeDisplayText(panelData_, controls.cbPanel.listIndex, controls.cbItem.listIndex,
                                            controls.chkByte.checked, controls.chkHex.checked);
}

}  // namespace visor
