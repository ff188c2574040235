// How the program reads numbers typed by the user and writes numbers for display.
#pragma once

#include <string>

namespace visor {

// Leading blanks skipped, the longest numeric prefix taken (sign, digits, decimal point,
// exponent), no digits gives 0; the result taken to the nearest integer (halves to even).
double DecimalPrefix(const std::string& text);
long long DecimalValue(const std::string& text);
// The longest run of hexadecimal digits after leading blanks, unsigned; no digits gives 0.
long long HexValue(const std::string& text);

std::string Decimal(long long value);
std::string Hex2(long long value);  // upper case, at least two digits
std::string Hex4(long long value);  // upper case, at least four digits

}  // namespace visor
