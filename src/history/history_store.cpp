#include "history/history_store.h"

#include <algorithm>

namespace visor {

bool HistorySegment::anyFailed(std::size_t from, std::size_t to) const {
    const auto it = std::lower_bound(failedRows.begin(), failedRows.end(), static_cast<std::uint32_t>(from));
    return it != failedRows.end() && *it < to;
}

namespace {
bool Holds(const std::vector<std::uint32_t>& rows, std::size_t row) {
    return std::binary_search(rows.begin(), rows.end(), static_cast<std::uint32_t>(row));
}
}  // namespace

bool HistorySegment::doubtful(std::size_t row) const { return Holds(doubtfulRows, row); }

bool HistorySegment::hasValue(std::size_t column, std::size_t row) const { return !Holds(gaps[column], row); }

int HistoryStore::channel(const ChannelKey& key, const std::string& name) {
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].key == key) {
            if (!name.empty()) channels_[c].name = name;
            return static_cast<int>(c);
        }
    channels_.push_back({key, name});
    return static_cast<int>(channels_.size() - 1);
}

std::vector<HistoryStore::Place> HistoryStore::places(int c) const {
    std::vector<Place> found;
    for (std::size_t s = 0; s < segments_.size(); ++s)
        for (std::size_t k = 0; k < segments_[s].channels.size(); ++k)
            if (segments_[s].channels[k] == c) found.push_back({s, k});
    return found;
}

std::size_t HistoryStore::rowCount() const {
    std::size_t n = 0;
    for (const HistorySegment& s : segments_) n += s.rows();
    return n;
}

std::int64_t HistoryStore::firstTime() const {
    for (const HistorySegment& s : segments_)
        if (!s.times.empty()) return s.times.front();
    return 0;
}

std::int64_t HistoryStore::lastTime() const {
    for (auto s = segments_.rbegin(); s != segments_.rend(); ++s)
        if (!s->times.empty()) return s->times.back();
    return 0;
}

std::size_t HistoryStore::memoryBytes() const {
    std::size_t bytes = 0;
    for (const HistorySegment& s : segments_) {
        bytes += s.times.capacity() * sizeof(std::int64_t) +
                 (s.failedRows.capacity() + s.doubtfulRows.capacity()) * sizeof(std::uint32_t);
        for (const auto& column : s.values) bytes += column.capacity() * sizeof(std::uint16_t);
        for (const auto& column : s.gaps) bytes += column.capacity() * sizeof(std::uint32_t);
    }
    return bytes;
}

void HistoryStore::ShrinkToFit() {
    for (HistorySegment& s : segments_) {
        s.times.shrink_to_fit();
        s.failedRows.shrink_to_fit();
        s.doubtfulRows.shrink_to_fit();
        for (auto& column : s.values) column.shrink_to_fit();
        for (auto& column : s.gaps) column.shrink_to_fit();
    }
}

}  // namespace visor
