// The one rule per format: the grid, the graph, the recording and the publishing all go through
// these functions.
#include "reading/panel_reading.h"

#include <cstdio>

#include "reading/cell_texts.h"

namespace visor {

std::array<std::optional<int>, 16> ShownValues(const std::array<int, 16>& bytes, const PanelFormat& format) {
    std::array<std::optional<int>, 16> values{};
    for (int k = 0; k < 16; ++k) {
        if (format.marked[k]) continue;
        if (format.wordRegion) {
            // 14-bit words on the even rows; the odd rows hold their second bytes.
            if (k % 2 == 0) values[k] = static_cast<int>(RegionWord(bytes[k], bytes[k + 1]));
        } else if (k < 15) {
            int v = bytes[k] + 256 * bytes[k + 1];
            // A word in hexadecimal is shown unsigned, whatever "(-)" says.
            if (!format.wordHex && format.signedWords && v > 32767) v -= 65536;
            values[k] = v;
        } else {
            values[k] = bytes[k];  // the last byte starts no word of this block
        }
    }
    return values;
}

int GraphSample(const PanelReading& reading, int k) {
    for (int row = k; row >= 0; --row)
        if (reading.values[row]) return *reading.values[row];
    return 0;
}

RowTexts ReadingRowTexts(const PanelReading& reading, int k) {
    if (reading.format.marked[k]) return {"*", "*", "*"};
    const long long b = reading.bytes[k];
    RowTexts texts{BitCellText(b, reading.format.ascii), ByteCellText(b, reading.format.byteHex),
                   std::nullopt};
    if (reading.format.wordRegion) {
        texts.word = k % 2 == 0 ? WordCellText(reading.values[k].value_or(0), reading.format.wordHex) : "";
    } else if (k < 15) {
        texts.word = WordCellText(reading.values[k].value_or(0), reading.format.wordHex);
    }
    return texts;
}

std::string LargeDisplayText(const PanelReading& reading, int item, bool byteOnly, bool hex) {
    unsigned v = static_cast<unsigned>(reading.bytes[item]) & 0xFF;
    if (!byteOnly && item + 1 < 16) v += 256 * (static_cast<unsigned>(reading.bytes[item + 1]) & 0xFF);
    char text[16];
    std::snprintf(text, sizeof text, hex ? "%X h" : "%u", v);
    return text;
}

}  // namespace visor
