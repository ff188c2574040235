// Any bytes as a recording opened in the history window: reading never crashes, reads the same
// whether the bytes come at once or in steps (a file read in steps, or growing), and what it keeps
// is sound: times in order within a segment, a value per row and column, failed rows ascending,
// and the drawing's columns count every good read once.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/column_extremes.h"
#include "history/recording_reader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    visor::HistoryStore whole;
    visor::RecordingReader wholeReader(whole);
    wholeReader.Feed(bytes);

    // Steps whose sizes come from the bytes themselves.
    visor::HistoryStore stepped;
    visor::RecordingReader steppedReader(stepped);
    for (std::size_t at = 0, i = 0; at < size; ++i) {
        const std::size_t piece = 1 + (size > 0 ? data[i % size] % 13 : 0);
        steppedReader.Feed(bytes.substr(at, piece));
        at += piece;
    }
    const visor::ReadReport a = wholeReader.report(), b = steppedReader.report();
    Check(a.notRecording == b.notRecording && a.damagedRows == b.damagedRows &&
          a.wrongColumnRows == b.wrongColumnRows && a.tornTail == b.tornTail &&
          a.firstDamagedLine == b.firstDamagedLine);
    Check(whole.rowCount() == stepped.rowCount() && whole.channels().size() == stepped.channels().size());
    (void)visor::ReportMessages(a, "x.csv");

    std::size_t good = 0;
    for (const visor::HistorySegment& s : whole.segments()) {
        Check(s.values.size() == s.channels.size() && s.signedColumn.size() == s.channels.size());
        for (const auto& column : s.values) Check(column.size() == s.rows());
        for (std::size_t r = 1; r < s.rows(); ++r) Check(s.times[r - 1] <= s.times[r]);
        for (std::size_t f = 0; f < s.failedRows.size(); ++f)
            Check(s.failedRows[f] < s.rows() && (f == 0 || s.failedRows[f - 1] < s.failedRows[f]));
        for (int c : s.channels) Check(c >= 0 && static_cast<std::size_t>(c) < whole.channels().size());
        Check(s.gaps.size() == s.channels.size());
        for (const auto& gaps : s.gaps) {
            for (std::size_t g = 0; g < gaps.size(); ++g)
                Check(gaps[g] < s.rows() && (g == 0 || gaps[g - 1] < gaps[g]));
            good += s.rows() - gaps.size();
        }
    }
    if (whole.empty()) return 0;
    // Every channel over a range that holds everything: each good read counted in one column.
    double from = static_cast<double>(whole.firstTime()), to = from;
    for (const visor::HistorySegment& s : whole.segments())
        for (std::int64_t t : s.times) {
            from = std::min(from, static_cast<double>(t));
            to = std::max(to, static_cast<double>(t));
        }
    to += 1;
    std::size_t counted = 0;
    for (std::size_t c = 0; c < whole.channels().size(); ++c) {
        const auto columns = visor::ChannelColumns(whole, static_cast<int>(c), from, to, 448);
        for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
            const visor::ColumnExtremes& e = columns[k];
            Check(e.count == 0 ||
                  (e.min <= e.first && e.first <= e.max && e.min <= e.last && e.last <= e.max));
            counted += static_cast<std::size_t>(e.count);
        }
        Check(columns.back().count == 0);
    }
    Check(counted == good);
    return 0;
}
