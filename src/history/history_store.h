// The values of one or more recordings as the history window keeps them: no text, one time per
// row and each value in 16 bits, column by column, so a day of reads takes what its values take
// in binary and a column's values lie side by side for the drawing's scans.
//
// A recording is cut into segments wherever the meaning of its value columns changes (a new
// header line: another address, format or names) or its controller does; each value column of a
// segment belongs to a channel, one address of one controller seen by one panel, so a curve
// drawn from a channel is always one address.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace visor {

// What a curve follows: one address of one controller, as one panel read it. `address` is the
// byte address, or the word number in the word region.
struct ChannelKey {
    int panel = 0;  // 1..3, as the recording writes it
    int controller = 0;
    bool words = false;
    int address = 0;
    auto operator<=>(const ChannelKey&) const = default;
};

struct HistoryChannel {
    ChannelKey key;
    std::string name;  // the address's EQU name as the newest header gave it; may be empty
};

// One run of rows under one header and controller.
struct HistorySegment {
    int panel = 0, controller = 0, base = 0;
    int offsetMinutes = 0;                           // the local time's offset of its first row
    std::vector<int> channels;                       // the channel of each value column
    std::vector<std::int64_t> times;                 // of each row, ms since 1970 UTC, never decreasing
    std::vector<std::uint32_t> failedRows;           // the rows of failed reads, ascending
    std::vector<std::uint32_t> doubtfulRows;         // the rows of reads in doubt (maybe another block's)
    std::vector<std::vector<std::uint16_t>> values;  // [column][row]; 0 where there is none
    // [column]: the rows, ascending, where the column has no value: failed and doubtful reads,
    // and the cells of rows marked on the panel ("Marcar"), which the recording leaves empty.
    std::vector<std::vector<std::uint32_t>> gaps;
    std::vector<bool> signedColumn;  // a column of negative values: its bits are signed

    std::size_t rows() const { return times.size(); }
    int value(std::size_t column, std::size_t row) const {
        const std::uint16_t bits = values[column][row];
        return signedColumn[column] ? static_cast<std::int16_t>(bits) : bits;
    }
    // Whether any of rows [from, to) is a failed read.
    bool anyFailed(std::size_t from, std::size_t to) const;
    bool failed(std::size_t row) const { return anyFailed(row, row + 1); }
    bool doubtful(std::size_t row) const;
    // Whether the column has a value in the row.
    bool hasValue(std::size_t column, std::size_t row) const;
};

class HistoryStore {
public:
    // The channel of `key`, made when new; its name follows the newest header.
    int channel(const ChannelKey& key, const std::string& name);
    const std::vector<HistoryChannel>& channels() const { return channels_; }
    std::vector<HistorySegment>& segments() { return segments_; }
    const std::vector<HistorySegment>& segments() const { return segments_; }
    // The segments' columns of channel c, as (segment, column) pairs in the segments' order.
    struct Place {
        std::size_t segment, column;
    };
    std::vector<Place> places(int c) const;

    bool empty() const { return rowCount() == 0; }
    std::size_t rowCount() const;
    std::int64_t firstTime() const;
    std::int64_t lastTime() const;
    // The bytes the rows take in memory (capacity included).
    std::size_t memoryBytes() const;
    // Gives back what the vectors reserved beyond their rows.
    void ShrinkToFit();
    void Clear() { *this = HistoryStore{}; }

private:
    std::vector<HistoryChannel> channels_;
    std::vector<HistorySegment> segments_;
};

}  // namespace visor
