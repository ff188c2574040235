// The window "Registro": recordings opened again and drawn as curves over time. Its picture and
// strips are the trend graph's (the same sizes, palette, scales, crosshair, coordinate box, zoom
// rectangle and "Atrás"), its X axis is time. Files are read in steps on a timer of the event
// loop, with a progress bar and "Cancelar"; once read, they are followed while they grow, and
// into the next file where the recording goes on in a new one (a new day, the size limit). Up to
// eight curves are chosen by column; the choice and the view are kept per file in
// visor-history.ini beside visor.ini.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "graphs/drawing_surface.h"
#include "graphs/trend_graph.h"
#include "history/history_store.h"
#include "history/recording_source.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace visor {

constexpr int HISTORY_CURVE_COUNT = 8;
constexpr const char* HISTORY_WINDOW_TITLE = "Registro";
constexpr const char* HISTORY_SETTINGS_FILE_NAME = "visor-history.ini";
// What one turn of the event loop reads of a file while it opens.
constexpr std::size_t HISTORY_READ_STEP_BYTES = 4 << 20;
// How often a file that was read to its end is looked at again.
constexpr int HISTORY_FOLLOW_MS = 1000;
// The picture's pixel columns, the trend graph's.
constexpr int HISTORY_COLUMNS = TwipsToPixels(GRAPH_AREA_WIDTH);
// The coordinate box, wider than the graph's for a time of day.
constexpr int HISTORY_BOX_WIDTH = 1200;
// The right-hand column of controls; below the picture the band of the Y and X frames, then the
// status line.
constexpr int HISTORY_SIDE_LEFT = 7380;
constexpr int HISTORY_SIDE_WIDTH = 2760;
constexpr int HISTORY_FRAMES_TOP = GRAPH_AREA_HEIGHT + SCALE_H_HEIGHT - 15 + 60;
constexpr int HISTORY_FRAMES_HEIGHT = 960;
constexpr int HISTORY_STATUS_TOP = HISTORY_FRAMES_TOP + HISTORY_FRAMES_HEIGHT + 60;

// The spin buttons of the Y and X frames, as the trend graph has them: Y scrolled by 10, 100 and
// 1000 and narrowed or widened by 10 and 100 at each edge; X, a time axis, widened or narrowed
// twice over about its middle and scrolled by a tenth of the view or by the whole view.
enum HistorySpin {
    HS_XSCALE,
    HS_X10,
    HS_X100,
    HS_Y10,
    HS_Y100,
    HS_Y1K,
    HS_YSCALE10,
    HS_YSCALE100,
    HISTORY_SPIN_COUNT
};

struct ProgressBar {
    int value = 0;  // 0..100
    bool visible = false;
    bool operator==(const ProgressBar&) const = default;
};

struct HistoryWindowControls {
    std::string caption = HISTORY_WINDOW_TITLE;
    WindowState window{
        false, false, false,
        Rect{1200, 1200, HISTORY_SIDE_LEFT + HISTORY_SIDE_WIDTH + 60, HISTORY_STATUS_TOP + 360}};
    std::array<OverlayLine, 4> Line1{};  // the zoom rectangle
    OverlayLine Line2, Line3;            // the crosshair
    FloatingBox lbInd;
    Label lbXY{""};
    Button cmdAbrir{"&Abrir..."};
    Button cmdTodo{"&Todo"};
    Button cmdZoomBack{"Atrás", false};
    Button cmdExportar{"Exportar...", false};
    CheckBox chkAutoShift{"Autodesp.", true};
    CheckBox chkEjes{"Ver ejes", true};
    CheckBox chkViewXYBox{"Ver coordenadas", true};
    Frame Frame1{" Y "};
    Frame Frame2{" X "};
    TextBox txtGoto{"0"};  // the view's bottom edge, as the graph's GOTO
    TextBox txtIrA{""};    // a time to centre the view on
    std::array<ComboBox, HISTORY_CURVE_COUNT> cboCurva{};
    Label lbEstado{"Ningún registro abierto."};
    bool statusProblem = false;  // the status tells what went wrong: shown in red
    ProgressBar prgLectura;
    Button cmdCancelar{"&Cancelar", true, false};
    // The window saves its picture (the drawing and its strips) as PNG to `picturePath`.
    Command savePicture;
    std::string picturePath;
    bool operator==(const HistoryWindowControls&) const = default;
};

// The view: a time range (ms since 1970 UTC) and a value range (top, bottom).
struct HistoryView {
    double from = 0, to = 1;
    float top = 1, bottom = 0;
    bool operator==(const HistoryView&) const = default;
};

class HistoryForm {
public:
    HistoryForm(EventLoop& loop, Desktop& desktop, std::string settingsPath);

    // Where the file dialog starts (the recording's folder).
    void setRecordingFolder(std::string folder) { recordingFolder_ = std::move(folder); }
    // The surfaces of the drawing and its two strips, given by the window that shows them.
    void attachSurfaces(DrawingSurface* gr, DrawingSurface* scaleV, DrawingSurface* scaleH);

    // "Abrir registro...": the window comes up and the file dialog picks the files.
    void AbrirRegistro();
    void Abrir();
    // Opens these files (sorted by name, which sorts them by time) in place of what was open.
    void Open(std::vector<std::string> paths);
    // What was already read elsewhere (the benchmark, the tests), shown as if opened.
    void ShowStore(HistoryStore store, const std::string& name);
    void Cancelar();
    void Close();
    void Todo();
    void ZoomBack();
    void Exportar();
    void SetCurve(int i, int listIndex);
    void SetAutoShift(bool checked) { controls.chkAutoShift.checked = checked; }
    void SetViewXYBox(bool checked);
    void SetEjes(bool checked);
    void SpinUp(HistorySpin spin);
    void SpinDown(HistorySpin spin);
    void SetGotoText(const std::string& text) { controls.txtGoto.text = text; }
    void GotoKeyPress(int key);
    void SetIrAText(const std::string& text) { controls.txtIrA.text = text; }
    void IrAKeyPress(int key);
    void PictureMouseDown(int button, float x, float y);
    void PictureMouseMove(float x, float y);
    void PictureMouseUp(int button, float x, float y);
    void BackgroundMouseMove();
    // The timer's turn: a step of the reading, or a look at the files being followed.
    void Tick();

    void SetView(const HistoryView& view);
    void SetStatus(const std::string& text, bool problem);
    void Redraw();
    // Writes the visible range as the recording's CSV; false with the reason in `error`.
    bool ExportCsv(const std::string& path, std::string& error) const;

    const HistoryStore& store() const { return store_; }
    const HistoryView& view() const { return view_; }
    bool reading() const { return reading_; }
    bool following() const { return following_; }
    // The channel of curve i, or -1.
    int curveChannel(int i) const { return curves_[static_cast<std::size_t>(i)]; }
    std::string channelLabel(int c) const;
    const std::vector<std::string>& messages() const { return messages_; }

    HistoryWindowControls controls;

private:
    void startReading();
    void finishReading(bool cancelled);
    void follow();
    void fillCurveLists();
    HistoryView wholeView() const;
    void drawScales();
    void spin(HistorySpin spin, int direction);
    void moveView(const HistoryView& v, bool remembered);
    void drawCurves();
    void pushView(const HistoryView& v);
    void saveSettings() const;
    void loadSettings();
    std::string settingsKey() const;
    void hidePointer();
    void nameFiles();
    void findSeries();
    bool followSeries();

    EventLoop& loop_;
    Desktop& desktop_;
    std::string settingsPath_;
    std::string recordingFolder_;
    std::unique_ptr<Timer> timer_;
    HistoryStore store_;
    std::vector<std::unique_ptr<RecordingSource>> sources_;
    // The recordings followed into their next files: a series (recording_series.h) whose newest
    // file in its folder was opened. `newest` is the name of the last file of it opened.
    struct FollowedSeries {
        std::string folder, series, newest;
    };
    std::vector<FollowedSeries> series_;
    std::size_t readingSource_ = 0;
    bool reading_ = false, following_ = false;
    std::string name_;
    std::vector<std::string> messages_;
    std::array<int, HISTORY_CURVE_COUNT> curves_{};
    HistoryView view_;
    std::vector<HistoryView> zoomStack_;
    bool dragging_ = false;
    float dragX0_ = 0, dragY0_ = 0;
    int offsetMinutes_ = 0;
    Picture picGr_{PictureCoordinates{0, 1, 1, -1}};
    Picture picScaleV_{PictureCoordinates{0, 1, SCALE_V_WIDTH, -1}};
    Picture picScaleH_{PictureCoordinates{0, 0, SCALE_H_WIDTH, SCALE_H_HEIGHT}};
};

}  // namespace visor
