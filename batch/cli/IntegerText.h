// Telling a number too large for 32 bits from text that is no number at all.
#pragma once
#include <string>

// Whether text has the form StrToInt reads (leading spaces, a sign, a $, x or 0x prefix,
// then digits of the base) whatever the number of digits.
bool IsIntegerText(const std::string& text);
