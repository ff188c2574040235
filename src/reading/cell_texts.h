// The texts of a panel's cells in its formats, from the bytes of its block. The reading's rules
// (reading/panel_reading.h) give them for each row, so the grid and the recording write the same
// texts and a value reads alike on the screen and in the file.
#pragma once

#include <string>

namespace visor {

// Bases past this show the word region (14-bit words numbered 512..575).
constexpr int LAST_BYTE_REGION_BASE = 560;
// The first base whose bytes are the word region's; the names are kept by byte address below it.
constexpr int WORD_REGION_BASE = 576;
inline bool InWordRegion(int base) { return base > LAST_BYTE_REGION_BASE; }

// Column "bit": bit 0 of the byte, or the byte as a character (UTF-8 of its code page 1252 character,
// shared/cp1252_text.h).
std::string BitCellText(long long byte, bool ascii);
// Column "byte": decimal, or 2-digit hex.
std::string ByteCellText(long long byte, bool hex);
// Column "Word": the value in decimal (signed or not, as given), or 4-digit hex.
std::string WordCellText(long long word, bool hex);
// The 14-bit word of the word region held by a low byte and the low 6 bits of the next.
inline long long RegionWord(long long low, long long high) { return low + 256 * (high & 63); }
// Column "Dir" of row r (1..16) of a panel at `base`: its byte address, or in the word region
// the word number on the odd rows and nothing on the even ones.
std::string AddressCellText(int base, int r);

}  // namespace visor
