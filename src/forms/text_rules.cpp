// Reading numbers the user typed and writing numbers for display. Parsing is done by hand (and
// std::from_chars) so that it never depends on the process locale, which the Qt binding sets from
// the environment.
#include "forms/text_rules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace visor {

namespace {

// Typed values are clamped here: far outside every range the program checks, so a huge entry is
// still rejected by those checks, and small enough that the callers' arithmetic cannot overflow.
constexpr long long TYPED_VALUE_LIMIT = 1'000'000'000'000'000LL;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::size_t skipBlanks(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

double roundHalfEven(double x) {
    const double lower = std::floor(x);
    const double fraction = x - lower;
    if (fraction > 0.5) return lower + 1;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

std::string upperHex(unsigned long long value, std::size_t minDigits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (out.size() < minDigits) out.insert(0, minDigits - out.size(), '0');
    return out;
}

// Negative values are shown as their 16-bit two's complement pattern.
unsigned long long hexPattern(long long value) {
    return value < 0 ? static_cast<unsigned long long>(value) & 0xFFFF
                     : static_cast<unsigned long long>(value);
}

}  // namespace

double DecimalPrefix(const std::string& text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    // Decimal exponent of the first non-zero digit, to tell overflow from underflow below.
    long long leadingExponent = 0;
    bool nonZero = false;
    std::size_t intDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++intDigits) {
        if (nonZero) {
            ++leadingExponent;
        } else if (text[i] != '0') {
            nonZero = true;
        }
    }
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            ++fracDigits;
            if (!nonZero && text[i] != '0') {
                nonZero = true;
                leadingExponent = -static_cast<long long>(fracDigits);
            }
        }
    }
    if (intDigits + fracDigits == 0 || !nonZero) return 0;
    std::size_t end = i;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
        if (j < text.size() && isDigit(text[j])) {  // "1e" and "1e+" end before the 'e'
            for (; j < text.size() && isDigit(text[j]); ++j)
                if (exponent < 1'000'000) exponent = exponent * 10 + (text[j] - '0');
            if (negativeExponent) exponent = -exponent;
            end = j;
        }
    }
    // from_chars takes no '+' before the exponent.
    std::string number;
    number.reserve(end - start);
    for (std::size_t k = start; k < end; ++k)
        if (text[k] != '+') number.push_back(text[k]);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = leadingExponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

long long DecimalValue(const std::string& text) {
    const double value = DecimalPrefix(text);
    const double limit = static_cast<double>(TYPED_VALUE_LIMIT);
    if (value >= limit) return TYPED_VALUE_LIMIT;
    if (value <= -limit) return -TYPED_VALUE_LIMIT;
    const double rounded = roundHalfEven(value);
    return rounded == 0 ? 0 : static_cast<long long>(rounded);
}

long long HexValue(const std::string& text) {
    long long value = 0;
    for (std::size_t i = skipBlanks(text); i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
        if (value >= TYPED_VALUE_LIMIT) value = TYPED_VALUE_LIMIT;  // keep reading the run, stay clamped
    }
    return value;
}

std::string Decimal(long long value) { return std::to_string(value); }

std::string Hex2(long long value) { return upperHex(hexPattern(value), 2); }

std::string Hex4(long long value) { return upperHex(hexPattern(value), 4); }

}  // namespace visor
