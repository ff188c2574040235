// Recording, drawing and the window steps of the trend graph; the navigation is in
// graph_navigation.cpp.
#include "graphs/trend_graph.h"

#include <algorithm>
#include <cmath>

#include "forms/text_rules.h"
#include "graphs/graph_scales.h"

namespace visor {

const char* const GRAPH_VIEW_MESSAGE = "Estas coordenadas no son adecuadas!";
const char* const GRAPH_PERIOD_TOO_LONG = "El tiempo es mayor que 3200seg";
const char* const GRAPH_PERIOD_NEGATIVE = "El tiempo no puede ser negativo";
const char* const GRAPH_CLEAR_QUESTION =
    "¿Está seguro que quiere borrar"
    "todas las curvas?\n"
    "Se perderán!\n\n";

namespace {

constexpr int ZERO_LINE_COLOUR = COLOUR_LIGHT_BLUE;

bool usableRange(float from, float to) {
    const float size = to - from;
    return std::isfinite(from) && std::isfinite(to) && std::isfinite(size) && size != 0;
}

float boxValue(const TextBox& box) { return ToFloat(DecimalPrefix(box.text)); }

}  // namespace

TrendGraph::TrendGraph(GraphData& graph, GraphSettings& settingsWindow, Timer& tmrAdq, Desktop& desktop,
                       AppSettings& settings)
    : graph_(graph),
      settingsWindow_(settingsWindow),
      tmrAdq_(tmrAdq),
      desktop_(desktop),
      settings_(settings) {}

void TrendGraph::attachSurfaces(DrawingSurface* gr, DrawingSurface* scaleV, DrawingSurface* scaleH) {
    picGr_.attach(gr);
    picScaleV_.attach(scaleV);
    picScaleH_.attach(scaleH);
}

// --- Recording -----------------------------------------------------------------------------

void TrendGraph::panelShown(const PanelReading& reading) {
    if (reading.panel < 0 || reading.panel >= PANEL_COUNT || !reading.format.graphLinked) return;
    std::array<int, 16> values{};
    for (int k = 0; k < GRAPH_ITEMS; ++k)
        if (!reading.format.marked[k]) values[k] = GraphSample(reading, k);
    feed(values, reading.format.marked);
}

// The own channel's 16 bytes feed the curves as a panel in the byte region would show them:
// unsigned words of two bytes, the last item its byte alone.
void TrendGraph::sourceReceived(int source) {
    if (source != SOURCE_GRAPH_OWN || graph_.graphLink != GRAPH_LINK_OWN || !panelData_) return;
    const auto& own = (*panelData_)[SOURCE_GRAPH_OWN];
    std::array<int, 16> bytes{};
    for (int k = 0; k < GRAPH_ITEMS; ++k) bytes[k] = own[k] & 255;
    const std::array<std::optional<int>, 16> shown = ShownValues(bytes, PanelFormat{});
    std::array<int, 16> values{};
    for (int k = 0; k < GRAPH_ITEMS; ++k) values[k] = shown[k].value_or(0);
    feed(values, {});
}

void TrendGraph::feed(const std::array<int, 16>& values, const std::array<bool, 16>& marked) {
    tmrAdq_.catchUp();  // a tick that fell due since the last reading makes this one a sample
    if (!graph_.graphSampleDue) return;
    ensureLoaded();  // recording consults the window's auto-shift switch
    for (int k = 0; k < GRAPH_ITEMS; ++k) {
        if (!marked[k]) {
            RecordGraphSample(k, values[k]);
        } else if (k == GRAPH_ITEMS - 1 && graph_.graphSampleDue) {
            // A marked last row still completes the sample, or the position would never advance.
            completeSample();
        }
    }
}

void TrendGraph::RecordGraphSample(int k, int w) {
    if (!graph_.graphSampleDue) return;
    const long p = PositionIndex(graph_.sampleIndex);
    for (int c = 0; c < CURVE_COUNT; ++c) {
        if (graph_.curveItem[c] != k) continue;
        if (p >= 0 && p <= LAST_POSITION) graph_.samples[c][p] = static_cast<float>(w);
        settingsWindow_.ShowValue(c, w);
    }
    if (k == GRAPH_ITEMS - 1) completeSample();
}

void TrendGraph::completeSample() {
    const long p = PositionIndex(graph_.sampleIndex);
    if (p >= 0 && p <= LAST_POSITION) recordedPositions_ = std::max(recordedPositions_, p + 1);
    if (controls.chkAutoShift.checked && graph_.sampleIndex >= LAST_POSITION) {
        ShiftSamples();
        RedrawCurves();
        // The newest sample moved to the last position but one; the last holds its copy until
        // the next sample overwrites it.
        recordedPositions_ = std::min(recordedPositions_, static_cast<long>(LAST_POSITION));
    }
    PlotLatestSamples();
    graph_.sampleIndex += 1;
    if (graph_.sampleIndex > LAST_POSITION) graph_.sampleIndex = LAST_POSITION;
    graph_.graphSampleDue = false;
}

void TrendGraph::ShiftSamples() {
    for (auto& curve : graph_.samples)
        for (int p = 1; p <= LAST_POSITION; ++p) curve[p - 1] = curve[p];
}

// --- Drawing -------------------------------------------------------------------------------

float TrendGraph::sampleY(int c, long position) const {
    const float v = graph_.samples[c][position];
    if (!settingsWindow_.byteOnly(c)) return v;
    return static_cast<float>(std::lrint(v) & 255);
}

void TrendGraph::drawSegment(int c, float p) {
    const long previous = PositionIndex(p - 1), current = PositionIndex(p);
    if (previous < 0 || current < 0 || current > LAST_POSITION) return;
    picGr_.Line(p - 1, sampleY(c, previous), p, sampleY(c, current), CurveColour(c));
}

void TrendGraph::PlotLatestSamples() {
    for (int c = 0; c < CURVE_COUNT; ++c)
        if (settingsWindow_.curveEnabled(c)) drawSegment(c, graph_.sampleIndex);
}

void TrendGraph::RedrawCurves() {
    picGr_.Cls();
    const PictureCoordinates& g = picGr_.coordinates();
    picGr_.Line(g.left, 0, g.left + g.width, 0, ZERO_LINE_COLOUR);
    if (graph_.sampleIndex > LAST_POSITION) return;
    std::array<bool, CURVE_COUNT> enabled{};
    for (int c = 0; c < CURVE_COUNT; ++c) enabled[c] = settingsWindow_.curveEnabled(c);
    for (int i = 1; static_cast<float>(i) <= graph_.sampleIndex - 1; ++i)
        for (int c = 0; c < CURVE_COUNT; ++c)
            if (enabled[c]) drawSegment(c, static_cast<float>(i));
}

void TrendGraph::SetViewAndScales(float x1, float y1, float x2, float y2) {
    // A range without size (or beyond the floats) cannot become a coordinate system: the previous
    // one and the strips stay.
    if (!usableRange(x1, x2) || !usableRange(y1, y2)) return;
    picGr_.SetCoordinates({x1, y1, x2 - x1, y2 - y1});

    // A label hangs below its tick and starts a little left of it: the ones at the ends are
    // moved just inside their strip, or the bottom one would not show and the first and last X
    // labels would be cut.
    DrawVerticalScale(picScaleV_, y1, y2, SCALE_V_WIDTH);
    std::vector<StripLabel> labels;

    picScaleH_.Cls();
    constexpr float W = SCALE_H_WIDTH, H = SCALE_H_HEIGHT;
    picScaleH_.SetCoordinates({0, 0, W, H});
    const ScaleTicks horizontal = HorizontalScaleTicks(W, x1, x2);
    for (float x : horizontal.small) picScaleH_.Line(x, 0, x, H / 5, SMALL_TICK_COLOUR);
    labels.clear();
    for (const ScaleTick& t : horizontal.large) {
        picScaleH_.Line(t.at, 0, t.at, H / 3, LARGE_TICK_COLOUR);
        labels.push_back({t.at - 10, picScaleH_.TextSize(t.label).width});
    }
    PlaceStripLabels(labels, 0, W);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].shown)
            picScaleH_.Print(labels[i].at, 300, horizontal.large[i].label, SCALE_TEXT_COLOUR);
}

// --- The applied view and the period -------------------------------------------------------

void TrendGraph::StoreGraphSettings() {
    GraphSettingsWindowControls& s = settingsWindow_.controls;
    graph_.viewX1 = boxValue(s.txtX1);
    graph_.viewX2 = boxValue(s.txtX2);
    graph_.viewY1 = boxValue(s.txtY1);
    graph_.viewY2 = boxValue(s.txtY2);

    const double seconds = DecimalPrefix(s.txtTimeAdq.text);
    const double ms = std::nearbyint(seconds * 1000);
    const char* refused = ms > GRAPH_MAX_PERIOD_MS ? GRAPH_PERIOD_TOO_LONG
                          : ms < 0                 ? GRAPH_PERIOD_NEGATIVE
                                                   : nullptr;
    if (refused) {
        desktop_.messageBox(refused, MB_ICON_EXCLAMATION, "Error");
        s.txtTimeAdq.text = FloatText(static_cast<float>(graph_.acqPeriodTenths) / 10);
    } else {
        graph_.acqPeriodTenths = static_cast<std::int16_t>(std::nearbyint(seconds * 10));
    }
    // Setting the same period again would restart the count: navigating the view (each spin,
    // scroll and zoom comes here) would hold the samples back for as long as it goes on.
    const int periodMs = graph_.acqPeriodTenths * 100;
    if (tmrAdq_.interval() != periodMs) tmrAdq_.setInterval(periodMs);
}

void TrendGraph::ApplyGraphSettings() {
    // Without the window there is nothing to draw: the values are kept for its next opening, which
    // would otherwise write the old view over the boxes the user just typed.
    if (!controls.window.exists) {
        StoreGraphSettings();
        return;
    }
    const GraphSettingsWindowControls& s = settingsWindow_.controls;
    SetViewAndScales(boxValue(s.txtX1), boxValue(s.txtY1), boxValue(s.txtX2), boxValue(s.txtY2));
    StoreGraphSettings();
    RedrawCurves();
}

void TrendGraph::SettingsKeyPress(int key) {
    if (key == KEY_RETURN) ApplyGraphSettings();
}

// --- The window ----------------------------------------------------------------------------

void TrendGraph::ensureLoaded() {
    if (!controls.window.exists) load();
}

void TrendGraph::load() {
    controls = GraphWindowControls{};
    controls.window.exists = true;
    zoomDepth_ = 0;
    if (graph_.viewX1 == graph_.viewX2 || graph_.viewY1 == graph_.viewY2)
        desktop_.messageBox(GRAPH_VIEW_MESSAGE, MB_ICON_EXCLAMATION, "División por 0");
    GraphSettingsWindowControls& s = settingsWindow_.controls;
    s.txtX1.text = FloatText(graph_.viewX1);
    s.txtX2.text = FloatText(graph_.viewX2);
    s.txtY1.text = FloatText(graph_.viewY1);
    s.txtY2.text = FloatText(graph_.viewY2);
    s.txtTimeAdq.text = FormatCoordinate(static_cast<float>(graph_.acqPeriodTenths) / 10);
    ApplyGraphSettings();
    for (int c = 0; c < CURVE_COUNT; ++c) s.lbMuestraColor[c].colour = CurveColour(c);
}

void TrendGraph::ShowGraph() {
    ensureLoaded();
    BringUp(controls.window);
}

void TrendGraph::Close() {
    controls.window.exists = false;
    controls.window.visible = false;
    picGr_.Cls();
    picScaleV_.Cls();
    picScaleH_.Cls();
}

void TrendGraph::Borrar() {
    if (desktop_.questionBox(GRAPH_CLEAR_QUESTION, MB_ICON_QUESTION, "Confirmar:", Answer::No) == Answer::No)
        return;
    graph_.sampleIndex = 0;
    recordedPositions_ = 0;
    picGr_.Cls();
}

}  // namespace visor
