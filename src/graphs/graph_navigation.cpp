// Moving around the trend graph: the spin buttons scroll and zoom the drawing's coordinate
// system by fixed steps, GOTO moves the bottom edge, a rectangle dragged with the left button
// becomes the applied view (saved first, up to eleven views, taken back by "Atrás"), and the
// crosshair, the read-out and the floating coordinate box follow the pointer.
#include <algorithm>
#include <cmath>

#include "forms/text_rules.h"
#include "graphs/graph_scales.h"
#include "graphs/trend_graph.h"

namespace visor {

namespace {

constexpr int MOUSE_LEFT_BUTTON = 1;

struct SpinSteps {
    bool zoom;
    float dx, dy;  // of the increasing arrow; the decreasing arrow goes the other way
};
// The step of each increasing arrow; its decreasing arrow takes the opposite step.
constexpr SpinSteps SPIN_STEPS[GRAPH_SPIN_COUNT] = {
    {false, 10, 0},  {false, 100, 0},  {true, -10, 0}, {false, 0, 10},
    {false, 0, 100}, {false, 0, 1000}, {true, 0, -10}, {true, 0, -100},
};

}  // namespace

void TrendGraph::ScrollView(float dx, float dy) {
    const PictureCoordinates g = picGr_.coordinates();
    SetViewAndScales(g.left + dx, g.top + dy, g.left + g.width + dx, g.top + g.height + dy);
    StoreGraphSettings();
    RedrawCurves();
}

void TrendGraph::ZoomView(float dx, float dy) {
    const PictureCoordinates g = picGr_.coordinates();
    SetViewAndScales(g.left + dx, g.top + dy, g.left + g.width - dx, g.top + g.height - dy);
    StoreGraphSettings();
    RedrawCurves();
}

void TrendGraph::SpinUp(GraphSpin spin) {
    const SpinSteps& s = SPIN_STEPS[spin];
    s.zoom ? ZoomView(s.dx, s.dy) : ScrollView(s.dx, s.dy);
}

void TrendGraph::SpinDown(GraphSpin spin) {
    const SpinSteps& s = SPIN_STEPS[spin];
    s.zoom ? ZoomView(-s.dx, -s.dy) : ScrollView(-s.dx, -s.dy);
}

void TrendGraph::GotoKeyPress(int key) {
    if (key != KEY_RETURN) return;
    const float v = ToFloat(DecimalPrefix(controls.txtGoto.text));
    const PictureCoordinates g = picGr_.coordinates();
    SetViewAndScales(g.left, v + std::fabs(g.height), g.left + g.width, v);
    RedrawCurves();
}

void TrendGraph::PictureMouseDown(int, float x, float y) {
    dragX0_ = x;
    dragY0_ = y;
    for (OverlayLine& side : controls.Line1) side = {x, y, x, y, true};
}

void TrendGraph::PictureMouseMove(float x, float y) {
    auto& side = controls.Line1;
    if (side[0].visible) {
        side[0] = {x, dragY0_, dragX0_, dragY0_, true};
        side[1] = {x, y, dragX0_, y, true};
        side[2] = {x, y, x, dragY0_, true};
        side[3] = {dragX0_, y, dragX0_, dragY0_, true};
    }
    const PictureCoordinates g = picGr_.coordinates();
    if (controls.chkEjes.checked) {
        controls.Line2 = {g.left, y, g.left + g.width, y, true};
        controls.Line3 = {x, g.top, x, g.top + g.height, true};
    }
    const std::string text = FormatCoordinate(x) + "\r\n" + FormatCoordinate(y);
    controls.lbXY.caption = text;
    if (settings_.showCoordinates == 0) {
        controls.lbInd.visible = false;
        return;
    }
    // The box's size in the drawing's units, its height signed like the drawing's.
    const float w = COORDINATE_BOX_WIDTH * g.width / GRAPH_AREA_WIDTH;
    const float h = COORDINATE_BOX_HEIGHT * g.height / GRAPH_SHOWN_HEIGHT;
    controls.lbInd.caption = text;
    controls.lbInd.visible = true;
    const BoxPlace place = CoordinateBoxPlace(x, y, g, w, h);
    controls.lbInd.left = place.left;
    controls.lbInd.top = place.top;
}

void TrendGraph::PictureMouseUp(int button, float x, float y) {
    const bool left = button == MOUSE_LEFT_BUTTON;
    if (controls.chkNuevoX.checked && left) {
        controls.chkNuevoX.checked = false;
        // Held inside the buffer: a click beside it, after scrolling, would write outside.
        graph_.sampleIndex = std::clamp(x, 0.0f, static_cast<float>(LAST_POSITION));
    }
    for (OverlayLine& side : controls.Line1) side.visible = false;
    // A click without dragging makes no rectangle: a view without width or height would be saved
    // and become the applied view, which the graph could not open with again.
    if (!left || zoomDepth_ >= ZOOM_STACK_SIZE || x == dragX0_ || y == dragY0_) return;
    const PictureCoordinates g = picGr_.coordinates();
    zoomStack_[zoomDepth_++] = {g.top, g.height, g.left, g.width};
    // The edges with the digits the pointer can tell apart: the narrow boxes show what counts.
    const float xPixel = g.width * TWIPS_PER_PIXEL / GRAPH_AREA_WIDTH;
    const float yPixel = g.height * TWIPS_PER_PIXEL / GRAPH_SHOWN_HEIGHT;
    GraphSettingsWindowControls& s = settingsWindow_.controls;
    s.txtX1.text = PickedValueText(std::min(x, dragX0_), xPixel);
    s.txtX2.text = PickedValueText(std::max(x, dragX0_), xPixel);
    s.txtY1.text = PickedValueText(std::max(y, dragY0_), yPixel);
    s.txtY2.text = PickedValueText(std::min(y, dragY0_), yPixel);
    ApplyGraphSettings();
    controls.cmdZoomBack.enabled = true;
}

void TrendGraph::BackgroundMouseMove() {
    controls.lbInd.visible = false;
    controls.Line2.visible = false;
    controls.Line3.visible = false;
}

void TrendGraph::CornerMouseMove() {
    controls.Line2.visible = false;
    controls.Line3.visible = false;
}

void TrendGraph::ZoomBack() {
    const int n = zoomDepth_ - 1;
    if (n >= 0) {
        zoomDepth_ = n;
        const SavedView& v = zoomStack_[n];
        GraphSettingsWindowControls& s = settingsWindow_.controls;
        s.txtY1.text = FloatText(v.top);
        s.txtY2.text = FloatText(v.top + v.height);
        s.txtX1.text = FloatText(v.left);
        s.txtX2.text = FloatText(v.left + v.width);
        ApplyGraphSettings();
    }
    if (n <= 0) controls.cmdZoomBack.enabled = false;
}

void TrendGraph::SetEjes(bool checked) {
    controls.chkEjes.checked = checked;
    controls.Line2.visible = checked;
    controls.Line3.visible = checked;
}

void TrendGraph::SetViewXYBox(bool checked) {
    controls.chkViewXYBox.checked = checked;
    settings_.showCoordinates = checked ? -1 : 0;
}

}  // namespace visor
