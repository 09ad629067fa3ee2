// One number text from fuzz input, read as a decimal and as decimal-or-hex:
// accepted exactly when it is digits of its base and nothing else, with the
// value the C library reads from it, capped where WholeNumber.h promises.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "FuzzCheck.h"
#include "WholeNumber.h"

namespace {

bool IsDigit(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

bool OnlyDigits(const std::string &text, size_t first, int base) {
    if (first >= text.size()) return false;
    for (size_t i = first; i < text.size(); ++i)
        if (!IsDigit(text[i], base)) return false;
    return true;
}

// strtoull reads digits exactly and stops at ULLONG_MAX, itself beyond the cap.
unsigned long long Capped(const std::string &digits, int base) {
    const unsigned long long value = strtoull(digits.c_str(), nullptr, base);
    return value > numbers::kSaturated ? numbers::kSaturated : value;
}

void Check(bool accepted, unsigned long long value, const std::string &text, size_t first, int base) {
    FUZZ_CHECK(accepted == OnlyDigits(text, first, base));
    if (accepted) FUZZ_CHECK(value == Capped(text.substr(first), base));
    else FUZZ_CHECK(value == 7);  // untouched
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);

    unsigned long long value = 7;
    Check(numbers::ParseDecimal(text, value), value, text, 0, 10);

    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    value = 7;
    Check(numbers::ParseDecimalOrHex(text, value), value, text, hex ? 2 : 0, hex ? 16 : 10);
    return 0;
}
