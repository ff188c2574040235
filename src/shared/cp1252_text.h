// Texts from the controller's world (the panels' bytes, program files, EQU files, the fill value)
// are 8-bit text of the Windows code page 1252 (western European, the ANSI code page of the
// Spanish Windows these controllers were programmed from) and keep their bytes in the program's
// tables; the interface works in UTF-8. These convert at that border.
//
// 0x00..0x7F and 0xA0..0xFF are the same characters as in Latin-1; 0x80..0x9F hold "€", "‚",
// "ƒ", ..., "Ÿ". The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the control characters U+0081, U+008D, U+008F, U+0090, U+009D and back, as Windows
// itself converts them, so every byte goes to a character and back unchanged.
#pragma once

#include <string>

namespace visor {

// The character of `byte`.
char32_t Cp1252Character(unsigned char byte);
// The byte of the character `c`; -1 when the code page has none.
int Cp1252Byte(char32_t c);
// False for the control characters (0x00..0x1F, 0x7F and the five undefined bytes): they have no
// glyph to show.
bool Cp1252Printable(unsigned char byte);

// The UTF-8 text of one byte.
std::string Cp1252ByteToUtf8(unsigned char byte);
std::string Cp1252ToUtf8(const std::string& cp1252);
// Characters outside the code page, and bytes that are not valid UTF-8, become "?".
std::string Utf8ToCp1252(const std::string& utf8);

}  // namespace visor
