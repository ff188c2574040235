// Reads the recording's CSV files (record/record_csv.h) back into a HistoryStore, in steps: each
// step takes the bytes that came and reads their whole lines, keeping a line still being written
// for the next step, so a file is read while it grows and its text is never kept.
//
// It takes the older files (plain hex values under a heading marked "(hex)") and the newer ones
// (hex values written as 0x1E05), names quoted or not, times with their offset or in UTC ("Z"),
// and columns it does not know after "Lectura" (they are skipped). What is not whole is left out
// and counted: a damaged row, a row without its header's columns, a torn last line.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_store.h"

namespace visor {

// "2026-12-24T15:15:00.123+01:00" (milliseconds optional, "Z" for UTC) as ms since 1970 UTC and
// the offset in minutes; false when the text is no such time.
bool ParseIsoTime(std::string_view text, std::int64_t& utcMs, int& offsetMinutes);

// What the reader found wrong in a file, as the window tells it.
struct ReadReport {
    bool notRecording = false;
    long damagedRows = 0, firstDamagedLine = 0;
    long wrongColumnRows = 0, firstWrongColumnLine = 0;
    bool tornTail = false;
};

// The report's messages in Spanish, for the file `name`; empty when all was whole.
std::vector<std::string> ReportMessages(const ReadReport& report, const std::string& name);

class RecordingReader {
public:
    explicit RecordingReader(HistoryStore& store) : store_(store) {}

    // Reads the whole lines of `bytes` (the file's next bytes); false once the file has shown it
    // is no recording, after which nothing more is read.
    bool Feed(std::string_view bytes);
    // The report so far; `tornTail` tells whether bytes wait for the end of their line.
    ReadReport report() const;
    long lines() const { return lineNumber_; }
    // The file's size, so the first segment reserves its rows at once instead of growing twice
    // over what it needs.
    void ExpectBytes(std::uint64_t bytes) { rowHint_ = static_cast<std::size_t>(bytes / 80); }
    long rowsStored() const { return rowsStored_; }

private:
    struct Column {
        bool value = false;  // an address's value; otherwise a column this reader skips
        bool hex = false;
        int address = 0;
        std::string name;
    };
    void line(std::string_view text);
    bool splitFields(std::string_view text);
    void header();
    void row();
    void damaged();
    HistorySegment& segmentFor(int panel, int controller, int base, std::int64_t time, int offset);

    HistoryStore& store_;
    std::string pending_;
    long lineNumber_ = 0;
    bool started_ = false;
    bool notRecording_ = false;
    ReadReport report_;
    long rowsStored_ = 0;
    std::size_t rowHint_ = 0;
    // The current header's columns after "Lectura", its value columns' count and whether they
    // are words (8 of them) or bytes.
    std::vector<Column> columns_;
    int valueColumns_ = 0;
    int headerVersion_ = 0;
    // The address last found to match its header's columns, and under which header.
    int checkedHeader_ = -1, checkedBase_ = -1;
    // The segment rows go to, and the header version it was made under; -1 for none.
    long segment_ = -1;
    int segmentHeader_ = -1;
    std::vector<std::string_view> fields_;
    std::deque<std::string> unquoted_;
    std::vector<int> rowValues_;
};

}  // namespace visor
