// The controller's 8-bit text is code page 1252: the bytes that differ from Latin-1, the five
// undefined ones, and the places that turn bytes into characters (the panels' ASCII column).
#include "shared/cp1252_text.h"

#include <gtest/gtest.h>

#include "reading/cell_texts.h"

namespace visor::test {
namespace {

struct HighByte {
    unsigned char byte;
    char32_t character;
    const char* utf8;
};

// 0x80..0x9F, where the code page differs from Latin-1. The five it leaves undefined keep their
// control characters, as Windows converts them.
const HighByte HIGH_BYTES[32] = {
    {0x80, 0x20AC, "€"},        {0x81, 0x0081, "\xC2\x81"}, {0x82, 0x201A, "‚"}, {0x83, 0x0192, "ƒ"},
    {0x84, 0x201E, "„"},        {0x85, 0x2026, "…"},        {0x86, 0x2020, "†"}, {0x87, 0x2021, "‡"},
    {0x88, 0x02C6, "ˆ"},        {0x89, 0x2030, "‰"},        {0x8A, 0x0160, "Š"}, {0x8B, 0x2039, "‹"},
    {0x8C, 0x0152, "Œ"},        {0x8D, 0x008D, "\xC2\x8D"}, {0x8E, 0x017D, "Ž"}, {0x8F, 0x008F, "\xC2\x8F"},
    {0x90, 0x0090, "\xC2\x90"}, {0x91, 0x2018, "‘"},        {0x92, 0x2019, "’"}, {0x93, 0x201C, "“"},
    {0x94, 0x201D, "”"},        {0x95, 0x2022, "•"},        {0x96, 0x2013, "–"}, {0x97, 0x2014, "—"},
    {0x98, 0x02DC, "˜"},        {0x99, 0x2122, "™"},        {0x9A, 0x0161, "š"}, {0x9B, 0x203A, "›"},
    {0x9C, 0x0153, "œ"},        {0x9D, 0x009D, "\xC2\x9D"}, {0x9E, 0x017E, "ž"}, {0x9F, 0x0178, "Ÿ"},
};

bool Undefined(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

TEST(Cp1252Text, TheBytesThatDifferFromLatin1AreTheCodePagesCharacters) {
    for (const HighByte& b : HIGH_BYTES) {
        SCOPED_TRACE(static_cast<int>(b.byte));
        EXPECT_EQ(Cp1252Character(b.byte), b.character);
        EXPECT_EQ(Cp1252Byte(b.character), b.byte);
        const std::string one(1, static_cast<char>(b.byte));
        EXPECT_EQ(Cp1252ToUtf8(one), b.utf8);
        EXPECT_EQ(Utf8ToCp1252(b.utf8), one);
        // The panels' ASCII column shows the same character.
        EXPECT_EQ(BitCellText(b.byte, true), b.utf8);
        // Only the undefined ones are control characters, without a glyph.
        EXPECT_EQ(Cp1252Printable(b.byte), !Undefined(b.byte));
    }
}

TEST(Cp1252Text, EveryByteGoesToACharacterAndBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    // Outside 0x80..0x9F the code page is Latin-1.
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80 && b < 0xA0) continue;
        EXPECT_EQ(Cp1252Character(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
    }
    EXPECT_EQ(Cp1252ToUtf8("\xD1"
                           "and\xFA \x80"),
              "Ñandú €");
}

TEST(Cp1252Text, CharactersOutsideTheCodePageAndBrokenUtf8BecomeAQuestionMark) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"Ā", "?"},         // U+0100: Latin Extended-A outside the code page
        {"\xC2\x80", "?"},  // U+0080: a control character the code page gives to "€"
        {"\xC2\x9E", "?"},  // U+009E: likewise ("ž")
        {"日本", "??"},
        {"😀x", "?x"},
        {"\xE2\x82", "??"},  // a cut sequence: each stray byte
        {"\xC0\xAF", "??"},  // an overlong form
        {"\xFF", "?"},
        {"a€b",
         "a\x80"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(Cp1252Byte(0x0100), -1);
    EXPECT_EQ(Cp1252Byte(0x0080), -1);
}

}  // namespace
}  // namespace visor::test
