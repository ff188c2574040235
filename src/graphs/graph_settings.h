// The graph settings window "Seteos gráficos": for each curve the list that binds it to an item of
// the linked panel, its switches, colour swatch and last value; the applied range around a small
// picture of the axes, and the sampling period. It is created hidden at start and lives for the
// whole run: the graph reads its boxes and switches whenever it draws or records. Closing it only
// hides it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "graphs/graph_data.h"
#include "monitor/main_window_controls.h"

namespace visor {

// An editable drop-down list: its entries, the selected one (-1: none) and the text shown.
struct BindingList {
    std::vector<std::string> items;
    int selected = -1;
    std::string text;
    bool operator==(const BindingList&) const = default;
};

// The range and period boxes, in the order the graph's apply reads them.
enum GraphSettingsBox { BOX_X1, BOX_X2, BOX_Y1, BOX_Y2, BOX_TIME };

struct GraphSettingsWindowControls {
    std::string caption = "Seteos gráficos";
    WindowState window{true, false, false, Rect{2115, 1305, 3810, 5400}};
    TextBox txtY1{"1000"};
    TextBox txtY2{"0"};
    TextBox txtX1{"0"};
    TextBox txtX2{"1000"};
    TextBox txtTimeAdq{"1.0"};
    Button cmdAceptarXY{"&Aceptar"};
    Button cmdCerrar{"&Cerrar"};
    std::array<BindingList, CURVE_COUNT> cbBind{};
    std::array<Label, CURVE_COUNT> lbMuestraColor{};
    std::array<CheckBox, CURVE_COUNT> chkCurvaEnabled{};
    std::array<CheckBox, CURVE_COUNT> chkByte{};
    std::array<CheckBox, CURVE_COUNT> chkHexa{};
    std::array<Label, CURVE_COUNT> lbValor{};

    GraphSettingsWindowControls() {
        for (Label& l : lbValor) l.caption = "?";
        for (BindingList& b : cbBind) b.text = "0";
    }
    TextBox& box(GraphSettingsBox b) {
        TextBox* boxes[] = {&txtX1, &txtX2, &txtY1, &txtY2, &txtTimeAdq};
        return *boxes[b];
    }
    bool operator==(const GraphSettingsWindowControls&) const = default;
};

// Colour number of curve c.
constexpr int CurveColour(int c) { return 15 - c; }

class GraphSettings {
public:
    explicit GraphSettings(GraphData& graph) : graph_(graph) {}

    // Where the names of the panels are read when the lists are rebuilt; without it the lists
    // carry the item numbers alone.
    void setPanels(const MainWindowControls* panels) { panels_ = panels; }

    // Every list holds "0".."15" with the first entry selected (the start of a run).
    void FillBindingLists();
    // The names of `panel` were rewritten: when the graph is linked to it, every list becomes the
    // item numbers with their names, nothing selected; the bindings stay.
    void RefreshBindingLists(int panel);

    // User actions.
    void BindPicked(int c, int index);
    void BindEdited(int c, const std::string& text);
    void SetText(GraphSettingsBox b, const std::string& text) { controls.box(b).text = text; }
    void SetCurveEnabled(int c, bool checked) { controls.chkCurvaEnabled[c].checked = checked; }
    void SetByteOnly(int c, bool checked) { controls.chkByte[c].checked = checked; }
    void SetHexadecimal(int c, bool checked) { controls.chkHexa[c].checked = checked; }
    void Show() { controls.window.visible = true; }
    void Cerrar() { controls.window.visible = false; }  // also the window's close command

    // What the graph reads of the switches.
    bool curveEnabled(int c) const { return controls.chkCurvaEnabled[c].checked; }
    bool byteOnly(int c) const { return controls.chkByte[c].checked; }
    // The name (UTF-8) of item k of the linked panel; empty for the graph's own channel.
    std::string itemName(int k) const;
    // The value panel of curve c shows a recorded sample.
    void ShowValue(int c, int value);

    GraphSettingsWindowControls controls;

private:
    GraphData& graph_;
    const MainWindowControls* panels_ = nullptr;
};

}  // namespace visor
