// Measures the trend graph's drawing on the real picture boxes (offscreen): a full redraw of
// eight curves of 1001 points, the scale strips of a new view, one new sample, and one sample
// with the buffer full and auto-shift on (shift, full redraw, new segments).
//   graph_bench [repetitions]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphs/graph_settings.h"
#include "graphs/trend_graph.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/view_refresh.h"
#include "ui/graph_window.h"
#include "ui/picture_box.h"
#include "ui/program_fonts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers for the user so that the run never stops at a box: messages go to standard error,
// questions get their default answer and file dialogs return no file.
class QuietDesktop : public visor::Desktop {
public:
    void messageBox(const std::string& text, int, const std::string& title) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override { return ""; }
    visor::Answer questionBox(const std::string&, int, const std::string&, visor::Answer d) override {
        return d;
    }
    std::optional<std::string> openFileDialog(const visor::FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFileDialog(const visor::FileDialogRequest&) override { return {}; }
    visor::ScreenSize screenSize() const override { return {1920 * 15, 1080 * 15}; }
    void setBusyCursor(bool) override {}
    [[noreturn]] void terminate() override { std::_Exit(0); }
};

struct Timing {
    double medianMs, worstMs;
};

// `work` repeated; each run ends with the strokes finished in the pictures.
Timing Measure(int repetitions, const std::function<void()>& work, visor::GraphWindow& window) {
    // The time of a run includes fetching every picture's image, so drawing that was put off is
    // charged to the operation that caused it.
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        work();
        for (auto* picture : window.findChildren<visor::PictureBox*>()) picture->image();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 200 runs the median is the sorted entry 100, the upper of the two middle ones. There
    // must be at least one run, which main ensures by raising the repetitions to 1.
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    // Has to precede the QApplication, which chooses its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    visor::RegisterProgramFonts();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    QuietDesktop desktop;
    visor::AppSettings settings;
    visor::GraphData graph;
    visor::GraphSettings settingsWindow(graph);
    // The real timer marks a sample as due through SampleDue; the measurement calls the same
    // method itself, so it need not wait for the timer.
    std::unique_ptr<visor::Timer> tmrAdq = events.createTimer([&graph] { graph.SampleDue(); });
    visor::TrendGraph trend(graph, settingsWindow, *tmrAdq, desktop, settings);
    visor::GraphWindow window(trend, views);
    trend.ShowGraph();
    views.refreshAll();

    // Eight busy curves over the whole buffer, all drawn.
    for (int c = 0; c < visor::CURVE_COUNT; ++c) {
        settingsWindow.SetCurveEnabled(c, true);
        settingsWindow.BindPicked(c, c);
        // The last position is included. The values stay within 400 plus or minus 350, from 50 to
        // 750, and the 7.0 + c gives each curve its own period.
        for (int p = 0; p <= visor::LAST_POSITION; ++p)
            graph.samples[c][p] =
                static_cast<float>(400 + 350 * std::sin(p / (7.0 + c)) * std::cos(p / 53.0));
    }
    // Puts the graph at the end of its buffer without feeding it sample by sample, which the
    // auto-shift row depends on.
    graph.sampleIndex = visor::LAST_POSITION;

    visor::PanelValues values;
    values.graphLinked = true;
    // One sample as the program would take it: first marked as due, then delivered as a refresh of
    // source 0. The order matters, since the refresh is what finds the sample due.
    auto feed = [&] {
        graph.SampleDue();
        static_cast<visor::PanelListener&>(trend).sourceRefreshed(0, values);
    };

    bool zoomed = false;
    const Timing redraw = Measure(
        repetitions, [&] { trend.RedrawCurves(); }, window);
    const Timing scales = Measure(
        repetitions,
        [&] {
            // Alternates between two views, so that each run really changes the scales instead of
            // setting the same ones again.
            zoomed = !zoomed;
            trend.SetViewAndScales(zoomed ? 100 : 0, zoomed ? 700 : 800, zoomed ? 900 : 1000,
                                   zoomed ? 100 : 0);
        },
        window);
    // Back to the full view, because an odd number of repetitions leaves the zoomed one in place
    // and the next rows would draw something else.
    trend.SetViewAndScales(0, 800, 1000, 0);
    const Timing newSample = Measure(repetitions, feed, window);
    // Turned on only now: the row before uses the same feed without shifting, and the difference
    // between the two is the cost of the shift.
    trend.SetAutoShift(true);
    const Timing shifted = Measure(repetitions, feed, window);

    std::printf("trend graph drawing, %d repetitions, picture %dx%d pixels\n", repetitions,
                window.drawingArea()->width(), window.drawingArea()->height());
    std::printf("%-44s %10s %10s\n", "operation", "median ms", "worst ms");
    auto row = [](const char* name, const Timing& t) {
        std::printf("%-44s %10.3f %10.3f\n", name, t.medianMs, t.worstMs);
    };
    row("RedrawCurves, 8 curves x 1001 points", redraw);
    row("SetViewAndScales, both strips", scales);
    row("one sample, new segments only", newSample);
    row("one sample, buffer full, auto-shift", shifted);
    return 0;
}
