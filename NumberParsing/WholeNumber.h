// Whole numbers as an operator types them: digits only, with no sign, space
// or other decoration, so that a typing slip is refused rather than guessed.
#pragma once

#include <string>

namespace numbers {

// Longer numbers read as this: beyond every limit the programs check, so a
// range check still refuses them, and small enough that multiplying by a
// unit (minutes in milliseconds) cannot wrap.
const unsigned long long kSaturated = 1000000000ull;

// Decimal digits; leading zeros change nothing ("010" is 10). False, with
// `value` untouched, when `text` is empty or holds anything else.
bool ParseDecimal(const std::string &text, unsigned long long &value);

// Decimal, or hexadecimal digits after "0x" or "0X" ("0xF1"), as register
// numbers and raw bytes are written.
bool ParseDecimalOrHex(const std::string &text, unsigned long long &value);

}  // namespace numbers
