/*
 * Turns a serial line text such as "9600,E,8,2" into settings, or into nothing. ParseLineSettings
 * lets Items split and trim the text, requires four items and hands each one, by its position, to
 * the helper that can read it. One item that fails rejects the whole text, so no partly filled
 * settings come out.
 */
#include "platform/line_settings.h"

#include <cctype>
#include <vector>

namespace visor {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Every item between commas, an empty one after a trailing comma included.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // After the last comma, comma is npos and the length npos - start reaches past the end,
        // which substr cuts to what is left: "8, 2" gives "8", then "2".
        items.push_back(Trim(text.substr(start, comma - start)));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

std::optional<int> Decimal(const std::string& text) {
    // Nine digits make at most 999999999, which fits a 32-bit int, so std::stoi below cannot
    // throw. A sign or a decimal point fails the digit test.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(text);
}

std::optional<LineParity> ParityOf(const std::string& item) {
    if (item.size() != 1) return std::nullopt;
    switch (std::tolower(static_cast<unsigned char>(item[0]))) {
        case 'e':
            return LineParity::Even;
        case 'o':
            return LineParity::Odd;
        case 'n':
            return LineParity::None;
        case 'm':
            return LineParity::Mark;
        case 's':
            return LineParity::Space;
        default:
            return std::nullopt;
    }
}

std::optional<LineStopBits> StopBitsOf(const std::string& item) {
    if (item == "1") return LineStopBits::One;
    if (item == "1.5") return LineStopBits::OneAndHalf;
    if (item == "2") return LineStopBits::Two;
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(const std::string& text) {
    const std::vector<std::string> items = Items(text);
    // An item left blank still counts: "9600,,8,2" passes here and is rejected for its empty
    // parity.
    if (items.size() != 4) return std::nullopt;
    const std::optional<int> speed = Decimal(items[0]);
    const std::optional<LineParity> parity = ParityOf(items[1]);
    const std::optional<int> bits = Decimal(items[2]);
    const std::optional<LineStopBits> stop = StopBitsOf(items[3]);
    if (!speed || *speed <= 0 || !parity || !bits || *bits < 5 || *bits > 8 || !stop) return std::nullopt;
    return LineSettings{*speed, *parity, *bits, *stop};
}

}  // namespace visor
