#include "monitor/cell_texts.h"

#include "forms/text_rules.h"
#include "monitor/panel_layout.h"

namespace visor {

std::string BitCellText(long long byte, bool ascii) {
    if (!ascii) return Decimal(byte & 1);
    const auto code = static_cast<unsigned char>(byte & 0xFF);
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string ByteCellText(long long byte, bool hex) { return hex ? Hex2(byte) : Decimal(byte); }

std::string WordCellText(long long word, bool hex) { return hex ? Hex4(word) : Decimal(word); }

std::string AddressCellText(int base, int r) {
    if (!InWordRegion(base)) return Decimal(base + r - 1);
    if (r % 2 == 0) return "";
    return Decimal(512 + (base - WORD_REGION_BASE) / 2 + (r - 1) / 2);
}

}  // namespace visor
