// One read of a panel, as the whole program takes it: when, which panel, controller and
// address, whether the read was good (and why not, or why it is in doubt), the 16 bytes, the
// display flags the panel had for it, the 16 values as the panel shows them and the names of the
// addresses. The panel view builds it once per exchange (monitor/panel_view.h) and announces it;
// the grid's cell texts, the trend graph's samples, the large displays' digits, the recording's
// columns and the published values are all made from it by the rules below, so they cannot disagree.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace visor {

// Why a read gave no bytes, as the link tells it.
enum class ReadFailure {
    None,          // a whole reply with a good check byte
    NoAnswer,      // nothing, or not all of the reply, came before the timeout
    DamagedReply,  // a whole reply with a wrong check byte
    PortClosed,    // the port was closed or failed under the exchange
};

// The panel's display options and marks as they stood for one read.
struct PanelFormat {
    bool ascii = false;             // "ASCII": column "bit" shows the byte as a character
    bool signedWords = false;       // "(-)": column "Word" signed (decimal, byte region)
    bool byteHex = false;           // "Hex" of column "byte"
    bool wordHex = false;           // "Hex" of column "Word"; the words are then unsigned
    bool wordRegion = false;        // the panel's base is in the word region (14-bit words)
    bool graphLinked = false;       // the trend graph is bound to this panel ("Vinculado panel N")
    std::array<bool, 16> marked{};  // the rows masked with "Marcar"
    bool operator==(const PanelFormat&) const = default;
};

struct PanelReading {
    long long wallClockMs = 0;  // milliseconds since 1970, UTC
    long long monotonicMs = 0;  // the event loop's clock
    int panel = 0;              // 0..2
    int controller = 0;         // the identifier the request named
    int base = 0;               // the address of the block's first byte
    ReadFailure failure = ReadFailure::None;
    // A good check byte, but the reply named another controller or block than the request (a
    // late reply taken for the next request's): the bytes may be another panel's.
    bool doubtful = false;
    // The panel's grid took the bytes (false for a failed read, and for one that came while the
    // panel was being edited, which keeps the edit).
    bool shown = false;
    // The reply's bytes; for a failed read, the bytes the panel still holds.
    std::array<int, 16> bytes{};
    PanelFormat format;
    // Each row's value as the panel shows it: its word (low byte first; signed when "(-)" is
    // ticked and the word column is in decimal; in the word region the 14-bit word on the even
    // rows), the byte itself on the last row of the byte region, none on an odd row of the word
    // region and on a marked row. None at all for a failed read.
    std::array<std::optional<int>, 16> values{};
    // The names of the 16 addresses in UTF-8, trailing blanks cut; empty where there is none.
    std::array<std::string, 16> names{};

    bool valid() const { return failure == ReadFailure::None; }
};

// The row values of `bytes` in `format` (see PanelReading::values).
std::array<std::optional<int>, 16> ShownValues(const std::array<int, 16>& bytes, const PanelFormat& format);

// The value the trend graph records for row k (0..15) of a reading: the row's value; on an odd row
// of the word region the word of the row above it, the one that starts there. Not for a marked row.
int GraphSample(const PanelReading& reading, int k);

// The texts of row k's cells in columns "bit", "byte" and "Word". `word` is empty where the cell
// keeps its text (the last row of the byte region starts no word of the block).
struct RowTexts {
    std::string bit;
    std::string byte;
    std::optional<std::string> word;
};
RowTexts ReadingRowTexts(const PanelReading& reading, int k);

// The big label of a large display on item `item` (0..15) of a reading: the byte alone, or the
// word it starts (low byte first, all 16 bits whatever the region; item 15 has no high byte), in
// decimal or as upper-case hexadecimal followed by " h". The display's own switches choose the
// format, not the panel's.
std::string LargeDisplayText(const PanelReading& reading, int item, bool byteOnly, bool hex);

}  // namespace visor
