#include "graphs/graph_settings.h"

#include <charconv>

#include "forms/text_rules.h"
#include "graphs/graph_scales.h"

namespace visor {

namespace {

// Below it in size every whole number is a float of its own.
constexpr int FLOAT_WHOLE_LIMIT = 1 << 24;

}  // namespace

void GraphSettings::FillBindingLists() {
    for (BindingList& list : controls.cbBind) {
        list.items.clear();
        for (int k = 0; k < GRAPH_ITEMS; ++k) list.items.push_back(Decimal(k));
        list.selected = 0;
        list.text = list.items[0];
    }
}

void GraphSettings::RefreshBindingLists(int panel) {
    if (panel != graph_.graphLink || panel < 0 || panel >= PANEL_COUNT) return;
    for (int c = 0; c < CURVE_COUNT; ++c) {
        BindingList& list = controls.cbBind[c];
        list.items.clear();
        for (int k = 0; k < GRAPH_ITEMS; ++k) {
            const std::string name = panels_ ? panels_->panels[panel].grDatos.at(k + 1, 4) : std::string();
            list.items.push_back(Decimal(k) + " " + name);
        }
        // Nothing is selected, but the box names the item the curve stays bound to.
        list.selected = -1;
        const int item = graph_.curveItem[c];
        if (item >= 0 && item < GRAPH_ITEMS) list.text = list.items[item];
    }
}

void GraphSettings::BindPicked(int c, int index) {
    BindingList& list = controls.cbBind[c];
    if (index < 0 || index >= static_cast<int>(list.items.size())) return;
    list.selected = index;
    list.text = list.items[index];
    graph_.curveItem[c] = static_cast<std::int16_t>(index);
}

void GraphSettings::BindEdited(int c, const std::string& text) {
    BindingList& list = controls.cbBind[c];
    list.text = text;
    list.selected = -1;
    graph_.curveItem[c] = -1;  // an unbound curve takes no samples until an entry is picked
}

std::string GraphSettings::itemName(int k) const {
    const int panel = graph_.graphLink;
    if (!panels_ || panel < 0 || panel >= PANEL_COUNT || k < 0 || k >= GRAPH_ITEMS) return {};
    return panels_->panels[panel].grDatos.at(k + 1, 4);
}

void GraphSettings::ShowValue(int c, int value) {
    std::string& caption = controls.lbValor[c].caption;
    // A negative value in hexadecimal shows its 16-bit pattern, as the panels' word column does.
    if (controls.chkHexa[c].checked) {
        caption = "0x" + Hex4(value);
    } else if (value > -FLOAT_WHOLE_LIMIT && value < FLOAT_WHOLE_LIMIT) {
        // Every value a panel shows: a whole number the float holds exactly, whose scale text is
        // its digits. Formatting it through the scale's general rounding cost some 2000
        // instructions, eight times a sample.
        char digits[16];
        caption.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    } else {
        caption = FormatScaleValue(static_cast<float>(value));
    }
}

}  // namespace visor
