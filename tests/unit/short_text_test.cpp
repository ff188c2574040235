// The windows' compare of short texts, which reads them a word at a time, against the plain
// compare of std::string: every length around the words' sizes, a difference at every place,
// and texts that agree only where the overlapping words would both read.
#include <gtest/gtest.h>

#include <string>

#include "forms/controls.h"

namespace visor {
namespace {

TEST(SameShortText, AgreesWithThePlainCompareAtEveryLengthAndPlace) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string a;
        for (std::size_t i = 0; i < size; ++i) a += static_cast<char>('A' + (i * 7) % 26);
        const std::string same = a;  // another buffer, the same bytes
        EXPECT_TRUE(SameShortText(a, same)) << "size " << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string b = a;
            b[at] = static_cast<char>(b[at] ^ 0x20);
            EXPECT_FALSE(SameShortText(a, b)) << "size " << size << ", differs at " << at;
            b[at] = static_cast<char>(0x80 | a[at]);  // a byte of a UTF-8 sequence
            EXPECT_FALSE(SameShortText(a, b)) << "size " << size << ", differs at " << at;
        }
        EXPECT_FALSE(SameShortText(a, a + 'x')) << "size " << size;
        EXPECT_FALSE(SameShortText(a + 'x', a)) << "size " << size;
    }
}

TEST(SameShortText, TextsThatDifferOnlyInTheMiddleOrAtTheEnds) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"", "", true},
        {"0", "1", false},
        {"ab", "aB", false},
        {"abc", "aXc", false},      // only the middle byte differs
        {"12345", "12X45", false},  // inside the overlap of the two halves
        {"0000000100000001", "0000000100000011", false},
        {"Recibir una sola ve&z ", "Recibir una sola ve&z ", true},
        {"Recibir una sola ve&z ", "Recibir una sola vez& ", false},
        {"Vinculado panel &1 (de 32 bytes)", "Vinculado panel &1 (de 32 bytes)", true},
        {"Vinculado panel &1 (de 32 bytes)", "Vinculado panel &1 (dE 32 bytes)", false},
        {"a text longer than the thirty-two bytes read a word at a time",
         "a text longer than the thirty-two bytes read a word at a timE", false},
        {"Dirección", "Direcci\xc3\xb2n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameShortText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameShortText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

}  // namespace
}  // namespace visor
