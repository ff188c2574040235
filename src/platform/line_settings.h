// The serial line settings a port takes from its settings text, "speed,parity,data bits,stop
// bits" ("9600,E,8,2"), read by a pure function so that every port implementation reads the text
// the same way.
#pragma once

#include <optional>
#include <string>

namespace visor {

enum class LineParity { None, Even, Odd, Mark, Space };
enum class LineStopBits { One, OneAndHalf, Two };

struct LineSettings {
    int baudRate = 4800;
    LineParity parity = LineParity::Even;
    int dataBits = 8;
    LineStopBits stopBits = LineStopBits::Two;
    bool operator==(const LineSettings&) const = default;
};

// Four items separated by commas, blanks around each allowed: a speed of up to nine digits above
// 0; a parity letter e, o, n, m or s in either case; 5 to 8 data bits; 1, 1.5 or 2 stop bits.
// Anything else gives no settings.
std::optional<LineSettings> ParseLineSettings(const std::string& text);

}  // namespace visor
