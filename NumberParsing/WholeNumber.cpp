/*
 * Reads whole numbers in base 10 or 16 through one digit loop that refuses a foreign character and
 * caps the result. The caller's value is written only on success.
 */
#include "WholeNumber.h"

namespace numbers {

namespace {

// The digit's value, or 16 (no digit in any base used here).
unsigned DigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 16;
}

bool ParseDigits(const std::string &text, size_t first, unsigned base, unsigned long long &value) {
    if (first >= text.size()) return false;
    unsigned long long result = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const unsigned digit = DigitValue(text[i]);
        if (digit >= base) return false;
        result = result * base + digit;
        // Capping after each digit keeps the next step small, so no length of input can overflow:
        // 99999999999 is cut to 1000000000 at its tenth digit and again at its eleventh.
        if (result > kSaturated) result = kSaturated;
    }
    value = result;
    return true;
}

}  // namespace

bool ParseDecimal(const std::string &text, unsigned long long &value) { return ParseDigits(text, 0, 10, value); }

bool ParseDecimalOrHex(const std::string &text, unsigned long long &value) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseDigits(text, 2, 16, value);
    return ParseDecimal(text, value);
}

}  // namespace numbers
