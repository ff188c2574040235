#include "reading/cell_texts.h"

#include "forms/text_rules.h"
#include "shared/cp1252_text.h"

namespace visor {

std::string BitCellText(long long byte, bool ascii) {
    if (!ascii) return Decimal(byte & 1);
    return Cp1252ByteToUtf8(static_cast<unsigned char>(byte & 0xFF));
}

std::string ByteCellText(long long byte, bool hex) { return hex ? Hex2(byte) : Decimal(byte); }

std::string WordCellText(long long word, bool hex) { return hex ? Hex4(word) : Decimal(word); }

std::string AddressCellText(int base, int r) {
    if (!InWordRegion(base)) return Decimal(base + r - 1);
    if (r % 2 == 0) return "";
    return Decimal(512 + (base - WORD_REGION_BASE) / 2 + (r - 1) / 2);
}

}  // namespace visor
