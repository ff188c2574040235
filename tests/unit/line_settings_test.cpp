// The port's settings text: what each item may be, and every way a text is refused whole.
#include "platform/line_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace visor::test {
namespace {

// Covers both letter cases, blanks and tabs around items, a leading zero in the data bits, and the
// shortest and longest speeds, one and nine digits.
TEST(LineSettingsText, ReadsEachItem) {
    struct Case {
        const char* text;
        LineSettings expected;
    };
    const Case cases[] = {
        {"4800,e,8,2", {4800, LineParity::Even, 8, LineStopBits::Two}},
        {"9600,E,8,2", {9600, LineParity::Even, 8, LineStopBits::Two}},
        {"9600,o,7,1", {9600, LineParity::Odd, 7, LineStopBits::One}},
        {"1200,N,8,1", {1200, LineParity::None, 8, LineStopBits::One}},
        {"2400,m,5,1.5", {2400, LineParity::Mark, 5, LineStopBits::OneAndHalf}},
        {"115200,S,6,2", {115200, LineParity::Space, 6, LineStopBits::Two}},
        {" 4800 , E , 8 , 2 ", {4800, LineParity::Even, 8, LineStopBits::Two}},
        {"\t300,\tn,7\t,1", {300, LineParity::None, 7, LineStopBits::One}},
        {"1,e,08,2", {1, LineParity::Even, 8, LineStopBits::Two}},
        {"999999999,e,8,2", {999999999, LineParity::Even, 8, LineStopBits::Two}},
    };
    // The fields are compared one by one, so that a failure names the item that was misread.
    for (const Case& c : cases) {
        const std::optional<LineSettings> read = ParseLineSettings(c.text);
        // Must stop the test here: the lines below look inside the optional.
        ASSERT_TRUE(read.has_value()) << "'" << c.text << "'";
        EXPECT_EQ(read->baudRate, c.expected.baudRate) << "'" << c.text << "'";
        EXPECT_EQ(read->parity, c.expected.parity) << "'" << c.text << "'";
        EXPECT_EQ(read->dataBits, c.expected.dataBits) << "'" << c.text << "'";
        EXPECT_EQ(read->stopBits, c.expected.stopBits) << "'" << c.text << "'";
    }
}

// A single bad item refuses the whole text; no default takes its place.
TEST(LineSettingsText, RefusesTextsThatAreNotFourValidItems) {
    struct Case {
        const char* why;
        std::vector<const char*> texts;
    };
    // Some near misses: a trailing comma makes a fifth, empty item; blanks are allowed around an
    // item but not inside it, as in "48 00"; 1000000000 has ten digits; "1.0" is refused although
    // "1" and "1.5" are accepted.
    const Case cases[] = {
        {"not four items", {"", "4800", "4800,e,8", "4800,e,8,2,1", "4800,e,8,2,", ",4800,e,8"}},
        {"an empty item", {",e,8,2", "4800,,8,2", "4800,e,,2", "4800,e,8,"}},
        {"a speed of other than one to nine digits above 0",
         {"fast,e,8,2", "-4800,e,8,2", "+4800,e,8,2", "0,e,8,2", "4800.5,e,8,2", "1000000000,e,8,2",
          "48 00,e,8,2"}},
        {"a parity of other than one letter e, o, n, m, s", {"4800,x,8,2", "4800,ee,8,2", "4800,even,8,2"}},
        {"data bits out of 5..8", {"4800,e,9,2", "4800,e,4,2", "4800,e,eight,2", "4800,e,-8,2"}},
        {"stop bits other than 1, 1.5, 2", {"4800,e,8,3", "4800,e,8,0", "4800,e,8,1.0", "4800,e,8,2.0"}},
    };
    // The reason and the text go into the message, since all the groups share this one check.
    for (const Case& c : cases)
        for (const char* text : c.texts)
            EXPECT_EQ(ParseLineSettings(text), std::nullopt) << c.why << ": '" << text << "'";
}

}  // namespace
}  // namespace visor::test
