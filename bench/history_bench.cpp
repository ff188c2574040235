// The history window on a day and on a week of one panel at the fastest line (a read every 86 ms,
// about a million rows a day): the opening time beside the plain reading of the same bytes, the
// memory the values take beside their size in binary, and the redraw of the whole range with the
// smallest and largest value of each pixel column beside drawing a line per sample. The files are
// written by the recording's own line functions into a scratch folder, and removed at the end.
//   history_bench [--days N]   (default: a day and a week)
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "history/history_form.h"
#include "record/record_csv.h"
#include "temp_dir.h"
#include "ui/history_window.h"
#include "ui/picture_box.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long long DAY_MS = 86400000LL;
constexpr long long PERIOD_MS = 86;
constexpr long long START_UTC = 1797897600000LL;  // 2026-12-22 00:00:00 UTC

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One day's file of panel 1 (bytes 0..15), values moving like a counter and a wave, a failed
// read every 10 000 rows.
std::string WriteDay(const std::string& folder, int day) {
    const std::string path =
        folder + "/" + visor::RecordFileName(visor::ToLocalTime(START_UTC + day * DAY_MS, 0), "COM1", 0, 0);
    std::ofstream out(path, std::ios::binary);
    visor::PanelReading panel;
    std::string text = std::string(visor::CSV_BYTE_ORDER_MARK) + visor::HeaderLine(panel);
    for (long long t = 0, i = 0; t < DAY_MS; t += PERIOD_MS, ++i) {
        const visor::LocalTime when = visor::ToLocalTime(START_UTC + day * DAY_MS + t, 60);
        panel.failure = i % 10000 == 9999 ? visor::ReadFailure::NoAnswer : visor::ReadFailure::None;
        for (int k = 0; k < 16; ++k)
            panel.bytes[static_cast<std::size_t>(k)] = static_cast<int>((i / (k + 1) + k * 13) % 256);
        panel.values = visor::ShownValues(panel.bytes, panel.format);
        text += visor::ReadLine(when, panel);
        if (text.size() > (8 << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    return path;
}

std::uintmax_t ReadBytesOnly(const std::vector<std::string>& paths) {
    std::uintmax_t total = 0;
    std::vector<char> buffer(visor::HISTORY_READ_STEP_BYTES);
    for (const std::string& p : paths) {
        std::ifstream in(p, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::uintmax_t>(in.gcount());
    }
    return total;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Row(int days, const std::vector<std::string>& paths) {
    visor::test::FakeEventLoop loop;
    visor::test::FakeDesktop desktop;
    visor::ViewRefresh views;
    visor::HistoryForm form(loop, desktop, "");
    visor::HistoryWindow window(form, views);
    std::uintmax_t fileBytes = 0;
    for (const std::string& p : paths) fileBytes += std::filesystem::file_size(p);

    // The plain twin first and again after, so the page cache is warm for both.
    ReadBytesOnly(paths);
    const auto plainStart = Clock::now();
    ReadBytesOnly(paths);
    const double plainMs = Ms(Clock::now() - plainStart);
    const auto openStart = Clock::now();
    form.Open(paths);
    int steps = 0;
    while (form.reading()) {
        form.Tick();
        ++steps;
    }
    const double openMs = Ms(Clock::now() - openStart);
    const visor::HistoryStore& store = form.store();
    const std::size_t rows = store.rowCount();
    std::size_t values = 0;
    for (const auto& s : store.segments()) values += s.rows() * s.channels.size();
    const double binary = static_cast<double>(rows * sizeof(std::int64_t) + values * sizeof(std::int16_t));
    const double held = static_cast<double>(store.memoryBytes());

    // Redraws of the whole range, into the picture box's image, eight curves.
    visor::PictureBox* picture = window.drawingArea();
    std::vector<double> redraws, oneCurve;
    for (int i = 0; i < 15; ++i) {
        const auto t = Clock::now();
        form.Redraw();
        (void)picture->image();  // the strokes drawn into the image
        redraws.push_back(Ms(Clock::now() - t));
    }
    for (int c = 1; c < visor::HISTORY_CURVE_COUNT; ++c) form.SetCurve(c, 0);
    for (int i = 0; i < 15; ++i) {
        const auto t = Clock::now();
        form.Redraw();
        (void)picture->image();
        oneCurve.push_back(Ms(Clock::now() - t));
    }
    // The plain twin of the drawing: a line from each sample to the next, one curve.
    const visor::HistorySegment& first = store.segments().front();
    const auto lineStart = Clock::now();
    picture->Cls();
    for (const auto& s : store.segments())
        for (std::size_t r = 1; r < s.rows(); ++r)
            picture->Line(static_cast<float>(s.times[r - 1] - first.times.front()),
                          static_cast<float>(s.value(0, r - 1)),
                          static_cast<float>(s.times[r] - first.times.front()),
                          static_cast<float>(s.value(0, r)), 15);
    (void)picture->image();
    const double perSampleMs = Ms(Clock::now() - lineStart);

    std::printf(
        "%-6s %9zu %8.1f MB  read bytes %7.0f ms  open %7.0f ms (%d steps)  held %6.1f MB  binary %6.1f MB"
        "  ratio %.2f\n",
        days == 1 ? "day" : "week", rows, static_cast<double>(fileBytes) / 1e6, plainMs, openMs, steps,
        held / 1e6, binary / 1e6, held / binary);
    std::printf("%-6s redraw, 8 curves %7.2f ms   1 curve %7.2f ms   a line per sample, 1 curve %8.1f ms\n",
                days == 1 ? "day" : "week", Median(redraws), Median(oneCurve), perSampleMs);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> rows = {1, 7};
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--days") rows = {std::max(1, std::atoi(argv[i + 1]))};
    const std::string folder = visor::test::MakeTempDirectory("visor-history-bench-");
    if (folder.empty()) return 1;
    std::vector<std::string> paths;
    const int most = *std::max_element(rows.begin(), rows.end());
    for (int d = 0; d < most; ++d) paths.push_back(WriteDay(folder, d));
    std::printf("history window, one panel every %lld ms (Release build for figures worth quoting)\n",
                PERIOD_MS);
    for (int days : rows) Row(days, std::vector<std::string>(paths.begin(), paths.begin() + days));
    std::filesystem::remove_all(folder);
    return 0;
}
