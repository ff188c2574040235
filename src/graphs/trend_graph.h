// The trend graph window "Gráfico" and everything it does with the graph record: recording one
// sample per curve from the first refresh of the linked panel after each tick of the acquisition
// timer, drawing the new segments, full redraws, the scale strips, the applied view and period
// read from the settings window, and the navigation (scrolling, zooming, GOTO, the zoom rectangle
// with its stack of saved views, crosshair, coordinate read-outs, "Nuevo X").
//
// Samples are recorded whether or not the window shows: the first recording loads it hidden, the
// menu item shows it, closing it discards the window (its switches and saved views) but keeps the
// data, and the next load redraws everything from the record.
#pragma once

#include <array>
#include <string>

#include "forms/controls.h"
#include "graphs/drawing_surface.h"
#include "graphs/graph_data.h"
#include "graphs/graph_settings.h"
#include "link/panel_data.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "reading/panel_reading.h"
#include "shared/app_settings.h"

namespace visor {

// Sizes of the graph window's picture boxes, in twips.
constexpr int GRAPH_AREA_WIDTH = 6735;
constexpr int GRAPH_AREA_HEIGHT = 5595;
// The horizontal strip lies over the drawing's last row: the view's range spans the rows above it.
constexpr int GRAPH_SHOWN_HEIGHT = 5580;
constexpr int SCALE_V_WIDTH = 615;
constexpr int SCALE_H_WIDTH = 6735;
constexpr int SCALE_H_HEIGHT = 615;
constexpr int COORDINATE_BOX_WIDTH = 735;
constexpr int COORDINATE_BOX_HEIGHT = 615;
constexpr int ZOOM_STACK_SIZE = 11;
constexpr int GRAPH_MAX_PERIOD_MS = 32000;

extern const char* const GRAPH_VIEW_MESSAGE;     // "Estas coordenadas no son adecuadas!"
extern const char* const GRAPH_PERIOD_TOO_LONG;  // "El tiempo es mayor que 3200seg"
extern const char* const GRAPH_PERIOD_NEGATIVE;  // "El tiempo no puede ser negativo"
extern const char* const GRAPH_CLEAR_QUESTION;   // the confirmation of "&Borrar"

// A line the window floats above the drawing, in the drawing's coordinates.
struct OverlayLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool visible = false;
    bool operator==(const OverlayLine&) const = default;
};

// The coordinate box that follows the pointer; its top-left corner in the drawing's coordinates.
struct FloatingBox {
    std::string caption = "??";
    bool visible = false;
    float left = 0, top = 0;
    bool operator==(const FloatingBox&) const = default;
};

struct GraphWindowControls {
    std::string caption = "Gráfico";
    WindowState window{false, false, false, Rect{1320, 1740, 9525, 6210}};
    std::array<OverlayLine, 4> Line1{};  // sides of the zoom rectangle
    OverlayLine Line2, Line3;            // horizontal and vertical crosshair lines
    FloatingBox lbInd;
    Label lbXY{"0"};
    Button cmdSetG{"&Seteos"};
    Button cmdRedibujar{"Redibujar"};
    Button cmdZoomBack{"Atrás", false};
    Button cmdBorrarGrafico{"&Borrar"};
    Button cmdExportar{"Exportar..."};
    Frame Frame1{" Y "};
    Frame Frame2{" X "};
    TextBox txtGoto{"0"};
    CheckBox chkAutoShift{"Autodesp."};
    CheckBox chkEjes{"Ver ejes"};
    CheckBox chkViewXYBox{"Ver coordenadas"};
    CheckBox chkNuevoX{"Nuevo X"};
    CheckBox chkAutoCentr{"Autocentrado"};
    bool operator==(const GraphWindowControls&) const = default;
};

// The spin buttons of the window's X and Y frames.
enum GraphSpin { SP_X1, SP_X10, SP_XSCALE, SP_Y1, SP_Y10, SP_Y100, SP_YSCALE, SP_YSCALE10, GRAPH_SPIN_COUNT };

// A saved view: the drawing's coordinate system when it was saved.
struct SavedView {
    float top = 0, height = 0, left = 0, width = 0;
    bool operator==(const SavedView&) const = default;
};

class TrendGraph {
public:
    TrendGraph(GraphData& graph, GraphSettings& settingsWindow, Timer& tmrAdq, Desktop& desktop,
               AppSettings& settings);

    // The bytes of the graph's own channel, fed to the curves while the graph is linked to it.
    void setOwnSource(const PanelData* panelData) { panelData_ = panelData; }
    // What feeds the curves, connected to the panel view and the acquisition: the reading a panel
    // now shows (recorded when a sample is due and the graph is linked to it), and the own
    // channel received.
    void panelShown(const PanelReading& reading);
    void sourceReceived(int source);
    // The surfaces of picGr and the two scale strips, given by the window that shows them.
    void attachSurfaces(DrawingSurface* gr, DrawingSurface* scaleV, DrawingSurface* scaleH);

    // Recording and drawing.
    void RecordGraphSample(int k, int w);
    void ShiftSamples();
    void PlotLatestSamples();
    void RedrawCurves();
    void SetViewAndScales(float x1, float y1, float x2, float y2);
    void StoreGraphSettings();
    void ApplyGraphSettings();

    // The window.
    void ShowGraph();  // "Ver &gráfico"
    void Close();      // its close command: the window goes, the data stay
    void Borrar();     // "&Borrar"
    void Exportar();   // "Exportar...": the recorded positions to a CSV file
    void Redibujar() { RedrawCurves(); }
    void Seteos() { settingsWindow_.Show(); }
    void SetAutoShift(bool checked) { controls.chkAutoShift.checked = checked; }
    void SetNuevoX(bool checked) { controls.chkNuevoX.checked = checked; }
    void SetAutoCentr(bool checked) { controls.chkAutoCentr.checked = checked; }
    // "&Aceptar" of the settings window, and a key pressed in any of its boxes.
    void SettingsAceptar() { ApplyGraphSettings(); }
    void SettingsKeyPress(int key);

    // Navigation.
    void ScrollView(float dx, float dy);
    void ZoomView(float dx, float dy);
    void SpinDown(GraphSpin spin);
    void SpinUp(GraphSpin spin);
    void SetGotoText(const std::string& text) { controls.txtGoto.text = text; }
    void GotoKeyPress(int key);
    void PictureMouseDown(int button, float x, float y);
    void PictureMouseMove(float x, float y);
    void PictureMouseUp(int button, float x, float y);
    void BackgroundMouseMove();  // over the window, the scale strips
    void CornerMouseMove();      // over the corner square
    void ZoomBack();             // "Atrás"
    void SetEjes(bool checked);
    void SetViewXYBox(bool checked);

    const Picture& picGr() const { return picGr_; }
    int zoomDepth() const { return zoomDepth_; }
    // Positions 0..n-1 hold samples of this run (since the last "&Borrar").
    long recordedPositions() const { return recordedPositions_; }
    const std::array<SavedView, ZOOM_STACK_SIZE>& zoomStack() const { return zoomStack_; }

    GraphWindowControls controls;

private:
    // One sample: the value of each row, the marked rows skipped.
    void feed(const std::array<int, 16>& values, const std::array<bool, 16>& marked);
    void completeSample();
    void ensureLoaded();
    void load();
    float sampleY(int c, long position) const;
    void drawSegment(int c, float p);

    GraphData& graph_;
    GraphSettings& settingsWindow_;
    Timer& tmrAdq_;
    Desktop& desktop_;
    AppSettings& settings_;
    const PanelData* panelData_ = nullptr;
    Picture picGr_{PictureCoordinates{0, 0, GRAPH_AREA_WIDTH, GRAPH_AREA_HEIGHT}};
    Picture picScaleV_{PictureCoordinates{0, 0, SCALE_V_WIDTH, GRAPH_AREA_HEIGHT}};
    Picture picScaleH_{PictureCoordinates{0, 0, SCALE_H_WIDTH, SCALE_H_HEIGHT}};
    int zoomDepth_ = 0;
    std::array<SavedView, ZOOM_STACK_SIZE> zoomStack_{};
    float dragX0_ = 0, dragY0_ = 0;
    bool loading_ = false;
    long recordedPositions_ = 0;
};

}  // namespace visor
