#include "history/history_form.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "forms/text_rules.h"
#include "graphs/graph_scales.h"
#include "graphs/graph_settings.h"
#include "history/column_extremes.h"
#include "history/recording_series.h"
#include "history/time_scale.h"
#include "platform/stored_files.h"
#include "record/record_csv.h"

namespace visor {

namespace {

constexpr int ZERO_LINE_COLOUR = COLOUR_LIGHT_BLUE;
// A failed read is marked at the bottom edge, in the dark red no curve has.
constexpr int FAILURE_MARK_COLOUR = 4;
constexpr int MOUSE_LEFT = 1;
constexpr const char* NO_CURVE = "(ninguna)";
// The settings of this many files are kept, the most recently used.
constexpr std::size_t SETTINGS_KEPT = 100;

std::string ChannelCode(const ChannelKey& k) {
    return std::to_string(k.panel) + ":" + std::to_string(k.controller) + ":" + (k.words ? "w" : "b") + ":" +
           std::to_string(k.address);
}

std::string DoubleText(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

// visor-history.ini: a section per file (its path), with "curvas" (channel codes separated by
// ";", empty places as "-") and "vista" (from;to;top;bottom).
struct FileSettings {
    std::string curves, view;
};
using SettingsList = std::vector<std::pair<std::string, FileSettings>>;

SettingsList ReadSettings(const std::string& path) {
    SettingsList list;
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return list;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            list.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!list.empty() && line.rfind("curvas=", 0) == 0) {
            list.back().second.curves = line.substr(7);
        } else if (!list.empty() && line.rfind("vista=", 0) == 0) {
            list.back().second.view = line.substr(6);
        }
    }
    return list;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace

HistoryForm::HistoryForm(EventLoop& loop, Desktop& desktop, std::string settingsPath)
    : loop_(loop), desktop_(desktop), settingsPath_(std::move(settingsPath)) {
    curves_.fill(-1);
    timer_ = loop_.createTimer([this] { Tick(); });
    fillCurveLists();
}

void HistoryForm::attachSurfaces(DrawingSurface* gr, DrawingSurface* scaleV, DrawingSurface* scaleH) {
    picGr_.attach(gr);
    picScaleV_.attach(scaleV);
    picScaleH_.attach(scaleH);
    if (gr) SetView(view_);
}

// --- Opening -------------------------------------------------------------------------------

void HistoryForm::AbrirRegistro() {
    BringUp(controls.window);
    Abrir();
}

void HistoryForm::Abrir() {
    std::vector<std::string> paths = desktop_.openFilesDialog(
        {"Abrir registro", "Registros de Visor (*.csv)|*.csv|Todos los archivos (*.*)|*.*", recordingFolder_,
         ""});
    if (!paths.empty()) Open(std::move(paths));
}

void HistoryForm::Open(std::vector<std::string> paths) {
    if (!name_.empty()) saveSettings();
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    store_.Clear();
    sources_.clear();
    messages_.clear();
    zoomStack_.clear();
    controls.cmdZoomBack.enabled = false;
    curves_.fill(-1);
    for (const std::string& path : paths) sources_.push_back(std::make_unique<RecordingSource>(store_, path));
    findSeries();
    nameFiles();
    BringUp(controls.window);
    startReading();
}

void HistoryForm::nameFiles() {
    name_ = sources_.empty() ? "" : sources_.front()->name();
    if (sources_.size() > 1) name_ += " y " + std::to_string(sources_.size() - 1) + " más";
    controls.caption = std::string(HISTORY_WINDOW_TITLE) + " - " + name_;
}

// The series whose newest file is among those opened: the recording may go on in a file of its
// own. A series of which a later file was left out is a range the operator chose, not followed.
void HistoryForm::findSeries() {
    series_.clear();
    for (const auto& source : sources_) {
        const std::string& path = source->path();
        const std::size_t slash = path.find_last_of("/\\");
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        const std::string name = source->name();
        const auto series = RecordingSeries(name);
        if (!series) continue;
        const auto same = std::find_if(series_.begin(), series_.end(), [&](const FollowedSeries& f) {
            return f.folder == folder && f.series == *series;
        });
        // The paths are sorted: a later one of a series is its newer file.
        if (same == series_.end())
            series_.push_back({folder, *series, name});
        else
            same->newest = name;
    }
    series_.erase(std::remove_if(series_.begin(), series_.end(),
                                 [](const FollowedSeries& f) {
                                     return !LaterFilesOfSeries(f.folder, f.series, f.newest).empty();
                                 }),
                  series_.end());
}

// The files the followed recordings went on in since the last look, opened after the others;
// true when there was any.
bool HistoryForm::followSeries() {
    bool added = false;
    for (FollowedSeries& f : series_)
        for (const std::string& name : LaterFilesOfSeries(f.folder, f.series, f.newest)) {
            sources_.push_back(std::make_unique<RecordingSource>(store_, f.folder + "/" + name));
            f.newest = name;
            added = true;
        }
    if (added) nameFiles();
    return added;
}

void HistoryForm::ShowStore(HistoryStore store, const std::string& name) {
    sources_.clear();
    series_.clear();
    messages_.clear();
    store_ = std::move(store);
    name_ = name;
    controls.caption = std::string(HISTORY_WINDOW_TITLE) + " - " + name_;
    curves_.fill(-1);
    finishReading(false);
    following_ = false;
    timer_->setInterval(0);
}

void HistoryForm::startReading() {
    reading_ = true;
    following_ = false;
    readingSource_ = 0;
    controls.prgLectura = {0, true};
    controls.cmdCancelar.visible = true;
    controls.cmdAbrir.enabled = false;
    controls.cmdExportar.enabled = false;
    SetStatus("Leyendo " + name_ + "...", false);
    timer_->setInterval(1);
}

void HistoryForm::Tick() {
    if (reading_) {
        if (readingSource_ < sources_.size() && !sources_[readingSource_]->ReadStep(HISTORY_READ_STEP_BYTES))
            ++readingSource_;
        std::uint64_t read = 0, total = 0;
        for (const auto& s : sources_) {
            read += s->bytesRead();
            total += std::max(s->size(), s->bytesRead());
        }
        controls.prgLectura.value = total > 0 ? static_cast<int>(read * 100 / total) : 100;
        if (readingSource_ >= sources_.size()) finishReading(false);
        return;
    }
    if (following_) follow();
}

void HistoryForm::Cancelar() {
    if (reading_) finishReading(true);
}

void HistoryForm::finishReading(bool cancelled) {
    reading_ = false;
    store_.ShrinkToFit();
    controls.prgLectura = {};
    controls.cmdCancelar.visible = false;
    controls.cmdAbrir.enabled = true;
    controls.cmdExportar.enabled = !store_.empty();
    messages_.clear();
    bool problems = false;
    for (const auto& s : sources_) {
        // A line still being written is no torn line while its file may grow.
        for (std::string& m : s->Messages(!s->recentlyWritten())) messages_.push_back(std::move(m));
        problems = problems || s->refused();
    }
    problems = problems || !messages_.empty();
    fillCurveLists();
    loadSettings();
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i)
        controls.cboCurva[static_cast<std::size_t>(i)].listIndex = curves_[static_cast<std::size_t>(i)] + 1;
    std::string status;
    if (cancelled) status = "Lectura cancelada: se muestra lo leído. ";
    if (store_.empty()) {
        status += "Sin lecturas que mostrar.";
    } else {
        status += std::to_string(store_.rowCount()) + " filas, del " +
                  DateText(store_.firstTime(), offsetMinutes_) + " " +
                  TimeText(store_.firstTime(), offsetMinutes_, 0, false) + " al " +
                  DateText(store_.lastTime(), offsetMinutes_) + " " +
                  TimeText(store_.lastTime(), offsetMinutes_, 0, false) + ".";
    }
    for (const std::string& m : messages_) status += " " + m;
    SetStatus(status, problems);
    following_ = !cancelled && !sources_.empty();
    timer_->setInterval(following_ ? HISTORY_FOLLOW_MS : 0);
}

void HistoryForm::follow() {
    const std::size_t before = store_.rowCount();
    const std::int64_t lastBefore = store_.lastTime();
    bool gone = false;
    // A new file of a followed recording is read after the rest of the one before it.
    if (followSeries()) SetStatus("Se sigue la grabación en " + sources_.back()->name() + ".", false);
    for (const auto& s : sources_) {
        const bool hadProblem = !s->problem().empty(), wasRefused = s->refused();
        while (s->ReadStep(HISTORY_READ_STEP_BYTES)) {
        }
        if (!hadProblem && !s->problem().empty()) {
            gone = true;
            SetStatus(s->problem(), true);
        } else if (!wasRefused && s->refused()) {
            SetStatus(s->Messages(true).front(), true);
        }
    }
    if (gone &&
        std::all_of(sources_.begin(), sources_.end(), [](const auto& s) { return !s->problem().empty(); })) {
        following_ = false;
        timer_->setInterval(0);
    }
    if (store_.rowCount() == before) return;
    if (store_.channels().size() != static_cast<std::size_t>(controls.cboCurva[0].items.size() - 1))
        fillCurveLists();
    controls.cmdExportar.enabled = true;
    if (controls.chkAutoShift.checked) {
        // The newest end stays in view: the range keeps its width and moves with it.
        const double span = view_.to - view_.from;
        const double last = static_cast<double>(store_.lastTime());
        if (last > view_.to || static_cast<double>(lastBefore) >= view_.to - span * 0.05) {
            HistoryView moved = view_;
            moved.to = last + span * 0.02;
            moved.from = moved.to - span;
            SetView(moved);
            return;
        }
    }
    Redraw();
}

void HistoryForm::SetStatus(const std::string& text, bool problem) {
    controls.lbEstado.caption = text;
    controls.statusProblem = problem;
}

// --- Curves and view -----------------------------------------------------------------------

std::string HistoryForm::channelLabel(int c) const {
    const HistoryChannel& ch = store_.channels()[static_cast<std::size_t>(c)];
    std::string label = "P" + std::to_string(ch.key.panel) + " C" + std::to_string(ch.key.controller) + " " +
                        (ch.key.words ? "W" : "") + std::to_string(ch.key.address);
    if (!ch.name.empty()) label += " " + ch.name;
    return label;
}

void HistoryForm::fillCurveLists() {
    std::vector<std::string> items{NO_CURVE};
    for (std::size_t c = 0; c < store_.channels().size(); ++c)
        items.push_back(channelLabel(static_cast<int>(c)));
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i) {
        ComboBox& box = controls.cboCurva[static_cast<std::size_t>(i)];
        box.items = items;
        box.listIndex = curves_[static_cast<std::size_t>(i)] + 1;
    }
    if (!store_.segments().empty()) offsetMinutes_ = store_.segments().front().offsetMinutes;
}

void HistoryForm::SetCurve(int i, int listIndex) {
    if (i < 0 || i >= HISTORY_CURVE_COUNT) return;
    const int c = listIndex - 1;
    curves_[static_cast<std::size_t>(i)] = c >= 0 && c < static_cast<int>(store_.channels().size()) ? c : -1;
    controls.cboCurva[static_cast<std::size_t>(i)].listIndex = curves_[static_cast<std::size_t>(i)] + 1;
    Redraw();
    saveSettings();
}

HistoryView HistoryForm::wholeView() const {
    HistoryView v;
    if (store_.empty()) return v;
    double from = static_cast<double>(store_.firstTime()), to = static_cast<double>(store_.lastTime());
    for (const HistorySegment& s : store_.segments())
        if (!s.times.empty()) {
            from = std::min(from, static_cast<double>(s.times.front()));
            to = std::max(to, static_cast<double>(s.times.back()));
        }
    if (to - from < 1000) to = from + 1000;
    const double margin = (to - from) * 0.01;
    v.from = from - margin;
    v.to = to + margin;
    int low = 0, high = 0;
    bool any = false;
    for (int c : curves_) {
        int l, h;
        if (c >= 0 && ValueRange(store_, c, from, to, l, h)) {
            low = any ? std::min(low, l) : l;
            high = any ? std::max(high, h) : h;
            any = true;
        }
    }
    if (!any) high = 255;
    const float room = std::max(1.0f, static_cast<float>(high - low) * 0.05f);
    v.top = static_cast<float>(high) + room;
    v.bottom = static_cast<float>(low) - room;
    return v;
}

void HistoryForm::Todo() {
    pushView(view_);
    SetView(wholeView());
    saveSettings();
}

void HistoryForm::pushView(const HistoryView& v) {
    zoomStack_.push_back(v);
    if (zoomStack_.size() > static_cast<std::size_t>(ZOOM_STACK_SIZE)) zoomStack_.erase(zoomStack_.begin());
    controls.cmdZoomBack.enabled = true;
}

void HistoryForm::ZoomBack() {
    if (zoomStack_.empty()) return;
    const HistoryView back = zoomStack_.back();
    zoomStack_.pop_back();
    controls.cmdZoomBack.enabled = !zoomStack_.empty();
    SetView(back);
    saveSettings();
}

// A view the operator moved to: the one before is kept for "Atrás" when `remembered`, and the
// view is saved with the file.
void HistoryForm::moveView(const HistoryView& v, bool remembered) {
    const HistoryView before = view_;
    SetView(v);
    if (view_ == before) return;
    if (remembered) pushView(before);
    saveSettings();
}

void HistoryForm::SpinUp(HistorySpin s) { spin(s, 1); }
void HistoryForm::SpinDown(HistorySpin s) { spin(s, -1); }

void HistoryForm::spin(HistorySpin s, int direction) {
    HistoryView v = view_;
    const double span = v.to - v.from;
    const float d = static_cast<float>(direction);
    switch (s) {
        case HS_XSCALE: {
            // Right: twice as wide; left: half as wide, about the middle.
            const double middle = (v.from + v.to) / 2, half = direction > 0 ? span : span / 4;
            v.from = middle - half;
            v.to = middle + half;
            break;
        }
        case HS_X10:
        case HS_X100: {
            const double step = (s == HS_X10 ? span / 10 : span) * direction;
            v.from += step;
            v.to += step;
            break;
        }
        case HS_Y10:
        case HS_Y100:
        case HS_Y1K: {
            const float step = (s == HS_Y10 ? 10.0f : s == HS_Y100 ? 100.0f : 1000.0f) * d;
            v.top += step;
            v.bottom += step;
            break;
        }
        case HS_YSCALE10:
        case HS_YSCALE100: {
            // Up narrows the range at both edges, down widens it.
            const float step = (s == HS_YSCALE10 ? 10.0f : 100.0f) * d;
            v.top -= step;
            v.bottom += step;
            break;
        }
        case HISTORY_SPIN_COUNT:
            return;
    }
    moveView(v, false);
}

void HistoryForm::GotoKeyPress(int key) {
    if (key != KEY_RETURN) return;
    const auto bottom = static_cast<float>(DecimalPrefix(controls.txtGoto.text));
    HistoryView v = view_;
    v.top = bottom + (view_.top - view_.bottom);
    v.bottom = bottom;
    moveView(v, false);
}

void HistoryForm::IrAKeyPress(int key) {
    if (key != KEY_RETURN) return;
    double time;
    const double middle = (view_.from + view_.to) / 2;
    if (!ParseTimeText(controls.txtIrA.text, middle, offsetMinutes_, time)) {
        SetStatus("\"" + controls.txtIrA.text + "\" no es una hora: escriba hh:mm:ss, o dd/mm/aaaa hh:mm:ss.",
                  true);
        return;
    }
    HistoryView v = view_;
    v.from = time - (view_.to - view_.from) / 2;
    v.to = time + (view_.to - view_.from) / 2;
    moveView(v, true);
}

void HistoryForm::SetView(const HistoryView& v) {
    // A range without size, or out of the floats, is no view: the previous one stays.
    if (!(v.to > v.from) || !(v.to - v.from >= 1) || !std::isfinite(v.top) || !std::isfinite(v.bottom) ||
        !(v.top > v.bottom) || !std::isfinite(v.top - v.bottom))
        return;
    view_ = v;
    picGr_.SetCoordinates({0, v.top, static_cast<float>(v.to - v.from), v.bottom - v.top});
    drawScales();
    drawCurves();
}

void HistoryForm::Redraw() { drawCurves(); }

void HistoryForm::drawScales() {
    const float y1 = view_.top, y2 = view_.bottom;
    DrawVerticalScale(picScaleV_, y1, y2, SCALE_V_WIDTH);
    std::vector<StripLabel> labels;

    picScaleH_.Cls();
    constexpr float W = SCALE_H_WIDTH, H = SCALE_H_HEIGHT;
    picScaleH_.SetCoordinates({0, 0, W, H});
    const double span = view_.to - view_.from;
    const bool days = SpansDays(view_.from, view_.to, offsetMinutes_);
    const TimeTicks ticks = TimeScaleTicks(view_.from, view_.to, offsetMinutes_, days ? 3 : 5);
    const auto at = [&](double t) { return static_cast<float>((t - view_.from) / span * W); };
    for (double t : ticks.small) picScaleH_.Line(at(t), 0, at(t), H / 5, SMALL_TICK_COLOUR);
    labels.clear();
    for (const TimeTick& t : ticks.large) {
        picScaleH_.Line(at(t.time), 0, at(t.time), H / 3, LARGE_TICK_COLOUR);
        const float width = picScaleH_.TextSize(t.label).width;
        labels.push_back({at(t.time) - width / 2, width});
    }
    PlaceStripLabels(labels, 0, W);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].shown) picScaleH_.Print(labels[i].at, 300, ticks.large[i].label, SCALE_TEXT_COLOUR);
}

// Each curve as one stroke per pixel column from its smallest to its largest value, joined to its
// neighbours where the recording went on; a failed read of a curve is marked at the bottom edge.
void HistoryForm::drawCurves() {
    picGr_.Cls();
    const float span = static_cast<float>(view_.to - view_.from);
    picGr_.Line(0, 0, span, 0, ZERO_LINE_COLOUR);
    if (store_.empty()) return;
    const float columnWidth = span / HISTORY_COLUMNS;
    const auto x = [columnWidth](int k) { return (static_cast<float>(k) + 0.5f) * columnWidth; };
    const float markHeight = (view_.bottom - view_.top) * 6 * TWIPS_PER_PIXEL / GRAPH_SHOWN_HEIGHT;
    std::vector<bool> failures(HISTORY_COLUMNS, false);
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i) {
        const int c = curves_[static_cast<std::size_t>(i)];
        if (c < 0) continue;
        const int colour = CurveColour(i);
        const auto columns = ChannelColumns(store_, c, view_.from, view_.to, HISTORY_COLUMNS);
        for (int k = 0; k <= HISTORY_COLUMNS; ++k) {
            const ColumnExtremes& e = columns[static_cast<std::size_t>(k)];
            if (k < HISTORY_COLUMNS && e.failure) failures[static_cast<std::size_t>(k)] = true;
            if (e.count == 0) continue;
            if (e.joinsPrevious)
                picGr_.Line(x(e.previousColumn), static_cast<float>(e.previousValue), x(k),
                            static_cast<float>(e.first), colour);
            if (k < HISTORY_COLUMNS)
                picGr_.Line(x(k), static_cast<float>(e.min), x(k), static_cast<float>(e.max), colour);
        }
    }
    for (int k = 0; k < HISTORY_COLUMNS; ++k)
        if (failures[static_cast<std::size_t>(k)])
            picGr_.Line(x(k), view_.bottom, x(k), view_.bottom - markHeight, FAILURE_MARK_COLOUR);
}

// --- The pointer ---------------------------------------------------------------------------

void HistoryForm::PictureMouseDown(int button, float x, float y) {
    if (button != MOUSE_LEFT) return;
    dragging_ = true;
    dragX0_ = x;
    dragY0_ = y;
    for (OverlayLine& side : controls.Line1) side = {x, y, x, y, true};
}

void HistoryForm::PictureMouseMove(float x, float y) {
    auto& side = controls.Line1;
    if (dragging_) {
        side[0] = {x, dragY0_, dragX0_, dragY0_, true};
        side[1] = {x, y, dragX0_, y, true};
        side[2] = {x, y, x, dragY0_, true};
        side[3] = {dragX0_, y, dragX0_, dragY0_, true};
    }
    const float span = static_cast<float>(view_.to - view_.from);
    if (controls.chkEjes.checked) {
        controls.Line2 = {0, y, span, y, true};
        controls.Line3 = {x, view_.top, x, view_.bottom, true};
    }
    const double time = view_.from + static_cast<double>(x);
    // The nearest sample among the curves: nearest in time on each, then nearest in value.
    std::string value = "-";
    std::string label;
    double best = 0;
    bool found = false;
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i) {
        const int c = curves_[static_cast<std::size_t>(i)];
        std::int64_t at;
        int v;
        if (c < 0 || !NearestSample(store_, c, time, at, v)) continue;
        const double distance = std::fabs(static_cast<double>(v) - y);
        if (!found || distance < best) {
            found = true;
            best = distance;
            value = std::to_string(v);
            label = channelLabel(c);
        }
    }
    const std::string timeText = TimeText(time, offsetMinutes_, span < 60000 ? 2 : 0, false);
    controls.lbXY.caption = DateText(time, offsetMinutes_) + " " + timeText + "\r\n" +
                            (found ? label + " = " + value : std::string("sin lecturas"));
    if (!controls.chkViewXYBox.checked) {
        controls.lbInd.visible = false;
        return;
    }
    const PictureCoordinates g = picGr_.coordinates();
    const float w = HISTORY_BOX_WIDTH * g.width / GRAPH_AREA_WIDTH;
    const float h = COORDINATE_BOX_HEIGHT * g.height / GRAPH_SHOWN_HEIGHT;
    controls.lbInd.caption = timeText + "\r\n" + value;
    controls.lbInd.visible = true;
    const BoxPlace place = CoordinateBoxPlace(x, y, g, w, h);
    controls.lbInd.left = place.left;
    controls.lbInd.top = place.top;
}

void HistoryForm::PictureMouseUp(int button, float x, float y) {
    if (button != MOUSE_LEFT || !dragging_) return;
    dragging_ = false;
    for (OverlayLine& side : controls.Line1) side.visible = false;
    // A rectangle of less than two pixels either way is a click, not a zoom.
    const PictureCoordinates g = picGr_.coordinates();
    const float xPixel = g.width * TWIPS_PER_PIXEL / GRAPH_AREA_WIDTH;
    const float yPixel = -g.height * TWIPS_PER_PIXEL / GRAPH_SHOWN_HEIGHT;
    if (std::fabs(x - dragX0_) < 2 * xPixel || std::fabs(y - dragY0_) < 2 * yPixel) return;
    HistoryView zoomed;
    zoomed.from = view_.from + std::min(x, dragX0_);
    zoomed.to = view_.from + std::max(x, dragX0_);
    zoomed.top = std::max(y, dragY0_);
    zoomed.bottom = std::min(y, dragY0_);
    pushView(view_);
    SetView(zoomed);
    saveSettings();
}

void HistoryForm::hidePointer() {
    controls.Line2.visible = controls.Line3.visible = false;
    controls.lbInd.visible = false;
}

void HistoryForm::BackgroundMouseMove() { hidePointer(); }

void HistoryForm::SetEjes(bool checked) {
    controls.chkEjes.checked = checked;
    if (!checked) controls.Line2.visible = controls.Line3.visible = false;
}

void HistoryForm::SetViewXYBox(bool checked) {
    controls.chkViewXYBox.checked = checked;
    if (!checked) controls.lbInd.visible = false;
}

void HistoryForm::Close() {
    saveSettings();
    controls.window.visible = false;
    hidePointer();
}

// --- Export --------------------------------------------------------------------------------

bool HistoryForm::ExportCsv(const std::string& path, std::string& error) const {
    std::string text = CSV_BYTE_ORDER_MARK;
    for (const HistorySegment& s : store_.segments()) {
        const auto first =
            std::lower_bound(s.times.begin(), s.times.end(), view_.from,
                             [](std::int64_t t, double v) { return static_cast<double>(t) < v; });
        const auto last =
            std::upper_bound(s.times.begin(), s.times.end(), view_.to,
                             [](double v, std::int64_t t) { return v < static_cast<double>(t); });
        if (first >= last) continue;
        // Each segment under its own header, as the recording has it.
        std::vector<std::string> header = {"Fecha y hora", "Panel", "Controlador", "Dirección", "Lectura"};
        for (int c : s.channels) {
            const HistoryChannel& ch = store_.channels()[static_cast<std::size_t>(c)];
            header.push_back(std::to_string(ch.key.address) + (ch.name.empty() ? "" : " " + ch.name));
        }
        text += RecordCsvLine(header);
        for (auto it = first; it != last; ++it) {
            const auto r = static_cast<std::size_t>(it - s.times.begin());
            const bool failed = s.failed(r);
            const bool doubtful = !failed && s.doubtful(r);
            std::vector<std::string> fields = {IsoTimestamp(ToLocalTime(s.times[r], s.offsetMinutes)),
                                               std::to_string(s.panel), std::to_string(s.controller),
                                               std::to_string(s.base),
                                               failed     ? READ_FAILED
                                               : doubtful ? READ_DOUBTFUL
                                                          : READ_GOOD};
            // A marked cell stays empty, as in the recording.
            if (!failed)
                for (std::size_t k = 0; k < s.channels.size(); ++k)
                    fields.push_back(doubtful || s.hasValue(k, r) ? std::to_string(s.value(k, r))
                                                                  : std::string());
            text += RecordCsvLine(fields);
        }
    }
    return ReplaceFileContent(path, std::vector<std::uint8_t>(text.begin(), text.end()), false, error);
}

void HistoryForm::Exportar() {
    if (store_.empty()) return;
    const auto chosen = desktop_.saveFileDialog(
        {"Exportar registro", "Archivos CSV (*.csv)|*.csv", recordingFolder_, "vista-registro.csv"});
    if (!chosen) return;
    std::string csv = *chosen;
    if (csv.size() < 4 || csv.compare(csv.size() - 4, 4, ".csv") != 0) csv += ".csv";
    const std::string png = csv.substr(0, csv.size() - 4) + ".png";
    // The recordings themselves are never written.
    for (const auto& s : sources_) {
        std::error_code ignored;
        for (const std::string& target : {csv, png})
            if (std::filesystem::equivalent(target, s->path(), ignored)) {
                desktop_.messageBox("No se escribe sobre un registro abierto: elija otro nombre.",
                                    MB_ICON_EXCLAMATION, HISTORY_WINDOW_TITLE);
                return;
            }
    }
    std::string error;
    if (!ExportCsv(csv, error)) {
        desktop_.messageBox(error, MB_ICON_EXCLAMATION, HISTORY_WINDOW_TITLE);
        return;
    }
    controls.picturePath = png;
    controls.savePicture.Ask();
    SetStatus("Exportado a " + csv + " y " + png + ".", false);
}

// --- Settings per file ---------------------------------------------------------------------

std::string HistoryForm::settingsKey() const { return sources_.empty() ? "" : sources_.front()->path(); }

void HistoryForm::saveSettings() const {
    const std::string key = settingsKey();
    if (key.empty() || settingsPath_.empty() || store_.empty()) return;
    SettingsList list = ReadSettings(settingsPath_);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == key; }),
               list.end());
    FileSettings mine;
    for (int i = 0; i < HISTORY_CURVE_COUNT; ++i) {
        const int c = curves_[static_cast<std::size_t>(i)];
        if (i > 0) mine.curves += ";";
        mine.curves += c < 0 ? "-" : ChannelCode(store_.channels()[static_cast<std::size_t>(c)].key);
    }
    mine.view = DoubleText(view_.from) + ";" + DoubleText(view_.to) + ";" + DoubleText(view_.top) + ";" +
                DoubleText(view_.bottom);
    list.push_back({key, mine});
    if (list.size() > SETTINGS_KEPT) list.erase(list.begin(), list.end() - static_cast<long>(SETTINGS_KEPT));
    std::string text;
    for (const auto& [path, s] : list)
        text += "[" + path + "]\r\ncurvas=" + s.curves + "\r\nvista=" + s.view + "\r\n";
    std::string ignored;
    ReplaceFileContent(settingsPath_, std::vector<std::uint8_t>(text.begin(), text.end()), false, ignored);
}

void HistoryForm::loadSettings() {
    HistoryView view = wholeView();
    const std::string key = settingsKey();
    if (!key.empty() && !settingsPath_.empty()) {
        for (const auto& [path, s] : ReadSettings(settingsPath_)) {
            if (path != key) continue;
            const std::vector<std::string> codes = Split(s.curves, ';');
            for (int i = 0; i < HISTORY_CURVE_COUNT && i < static_cast<int>(codes.size()); ++i)
                for (std::size_t c = 0; c < store_.channels().size(); ++c)
                    if (ChannelCode(store_.channels()[c].key) == codes[static_cast<std::size_t>(i)])
                        curves_[static_cast<std::size_t>(i)] = static_cast<int>(c);
            const std::vector<std::string> v = Split(s.view, ';');
            if (v.size() == 4) {
                char* end = nullptr;
                HistoryView kept;
                kept.from = std::strtod(v[0].c_str(), &end);
                kept.to = std::strtod(v[1].c_str(), &end);
                kept.top = std::strtof(v[2].c_str(), &end);
                kept.bottom = std::strtof(v[3].c_str(), &end);
                view = kept;
            }
        }
    }
    // Without a choice kept for this file: its first columns, all of them in view.
    if (std::all_of(curves_.begin(), curves_.end(), [](int c) { return c < 0; })) {
        for (int i = 0; i < HISTORY_CURVE_COUNT && i < static_cast<int>(store_.channels().size()); ++i)
            curves_[static_cast<std::size_t>(i)] = i;
        view = wholeView();
    }
    // A kept view that is no view (a damaged file of settings) gives way to the whole range.
    view_ = HistoryView{};
    SetView(view);
    if (view_ == HistoryView{}) SetView(wholeView());
}

}  // namespace visor
