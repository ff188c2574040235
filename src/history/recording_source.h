// One recording file opened in the history window: read in steps (so the window's event loop
// turns between them and a progress bar moves), then followed while it grows. The file is only
// ever opened for reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/recording_reader.h"

namespace visor {

// Past this size a file is read only this far, so its values fit in memory.
constexpr std::uint64_t HISTORY_MAX_FILE_BYTES = 2ULL << 30;
constexpr int HISTORY_LIVE_SECONDS = 10;

class RecordingSource {
public:
    RecordingSource(HistoryStore& store, std::string path, std::uint64_t maxBytes = HISTORY_MAX_FILE_BYTES);

    // Reads up to `maxBytes` more of the file; false when no more is there now (or the file is
    // refused, or gone). New bytes of a growing file are read by the same call later.
    bool ReadStep(std::size_t maxBytes);
    const std::string& path() const { return path_; }
    // The file's name without its folder.
    std::string name() const;
    std::uint64_t bytesRead() const { return offset_; }
    std::uint64_t size() const { return size_; }
    bool refused() const { return reader_.report().notRecording || !problem_.empty(); }
    // What went wrong with the file itself (missing, unreadable, too large, shortened, gone), in
    // Spanish; empty while all is well.
    const std::string& problem() const { return problem_; }
    const std::string& limitNote() const { return limitNote_; }
    // Everything the window should tell about this file now.
    std::vector<std::string> Messages(bool endReached) const;
    const RecordingReader& reader() const { return reader_; }
    // Whether the file was written to in the last HISTORY_LIVE_SECONDS: a line still open at its
    // end is then being written, not torn.
    bool recentlyWritten() const;

private:
    std::string path_;
    RecordingReader reader_;
    std::uint64_t maxBytes_;
    std::uint64_t offset_ = 0, size_ = 0;
    bool started_ = false;
    std::string problem_, limitNote_;
};

}  // namespace visor
