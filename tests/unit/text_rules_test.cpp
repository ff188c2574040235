// How typed numbers are read (prefix rule, halves to even, huge entries) and how numbers are written.
#include "forms/text_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace visor {
namespace {

// Runs the functions that turn typed text into numbers, and numbers into text, over tables of
// cases. One text/expected pair serves both the decimal and the hexadecimal readers, while the
// written forms have a row type with one value and three results. The tests share no state, so
// they can run in any order, and a failing row prints its input.
struct DecimalCase {
    std::string text;
    long long expected;
};

TEST(TextRulesTest, DecimalValueReadsTheLongestNumericPrefix) {
    // An exponent counts only when it has digits: "1E+2" is 100, but "1e+" is 1. Rounding comes
    // after the exponent, so "25e-1" is 2.5 and ends as 2.
    const DecimalCase cases[] = {
        {"", 0},       {"abc", 0},    {"-", 0},      {".", 0},       {"+", 0},    {"12", 12},
        {"   12", 12}, {"\t8", 8},    {"12abc", 12}, {"12 34", 12},  {"1,5", 1},  {"-5", -5},
        {"+7", 7},     {"- 5", 0},    {"17.9", 18},  {"1.2.3", 1},   {".6", 1},   {"-.6", -1},
        {"1e3", 1000}, {"1E+2", 100}, {"25e-1", 2},  {"1e", 1},      {"1e+", 1},  {"2ex", 2},
        {"1.e1", 10},  {"007", 7},    {"1e-400", 0}, {"0e99999", 0}, {"0x1F", 0}, {"688", 688},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextRulesTest, HalvesGoToTheEvenInteger) {
    const DecimalCase cases[] = {{"0.5", 0},   {"1.5", 2},   {"2.5", 2},  {"3.5", 4},  {"-0.5", 0},
                                 {"-1.5", -2}, {"-2.5", -2}, {"2.51", 3}, {"2.49", 2}, {"-2.51", -3}};
    for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.expected) << c.text;
}

TEST(TextRulesTest, DecimalPrefixKeepsTheFraction) {
    EXPECT_DOUBLE_EQ(DecimalPrefix("17.9"), 17.9);
    EXPECT_DOUBLE_EQ(DecimalPrefix(" -0.25e1x"), -2.5);
    EXPECT_DOUBLE_EQ(DecimalPrefix("x1"), 0.0);
}

TEST(TextRulesTest, HugeEntriesStayHugeWithoutOverflow) {
    // "9223372036854775808" is one more than a long long holds, and "1e400" is beyond a double.
    // Five hundred nines with "e-10" are still about 1e490.
    const std::string huge[] = {"99999999999999999999", "1e400", std::string(400, '9'),
                                std::string(500, '9') + "e-10", "9223372036854775808"};
    for (const auto& text : huge) {
        // Only a bound is checked, so the exact clamp may change as long as sixteen times it still
        // fits a long long.
        EXPECT_GT(DecimalValue(text), 1'000'000'000'000LL) << text;
        EXPECT_LT(DecimalValue("-" + text), -1'000'000'000'000LL) << text;
    }
    // Arithmetic on a clamped value must not overflow either.
    EXPECT_GT(DecimalValue("99999999999999999999") * 16, 688);
}

TEST(TextRulesTest, HexValueReadsTheLongestRunOfHexDigits) {
    // No sign or prefix is accepted: "-1" gives 0, and "0x1F" stops at the x after reading 0.
    const DecimalCase cases[] = {{"", 0},          {"G1", 0},   {"-1", 0},         {"1F", 31},
                                 {"1f", 31},       {"ff", 255}, {" 12AB", 0x12AB}, {"FFFF", 65535},
                                 {"10000", 65536}, {"1G", 1},   {"12 AB", 0x12},   {"0x1F", 0}};
    for (const auto& c : cases) EXPECT_EQ(HexValue(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_GT(HexValue(std::string(40, 'F')), 0xFFFF);
}

struct FormatCase {
    long long value;
    std::string decimal, hex2, hex4;
};

TEST(TextRulesTest, NumbersAreWrittenWithoutBlanksAndInUpperCaseHex) {
    // The widths are minimums, so 256 gives "100" in Hex2. Negatives appear as 16-bit two's
    // complement, -1 as FFFF, while 0x12345 keeps its five digits.
    const FormatCase cases[] = {
        {0, "0", "00", "0000"},
        {10, "10", "0A", "000A"},
        {255, "255", "FF", "00FF"},
        {256, "256", "100", "0100"},
        {0x3FFF, "16383", "3FFF", "3FFF"},
        {65535, "65535", "FFFF", "FFFF"},
        {0x12345, "74565", "12345", "12345"},
        {-1, "-1", "FFFF", "FFFF"},
        {-32768, "-32768", "8000", "8000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal(c.value), c.decimal) << c.value;
        EXPECT_EQ(Hex2(c.value), c.hex2) << c.value;
        EXPECT_EQ(Hex4(c.value), c.hex4) << c.value;
    }
}

}  // namespace
}  // namespace visor
