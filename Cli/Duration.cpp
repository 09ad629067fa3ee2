/*
 * Splits the text into leading digits and a suffix, so "5m" gives 300, while "m", "-5" and "5 s"
 * are refused with the output untouched.
 */
#include "Duration.h"

namespace cli {

namespace {
const unsigned long long kSaturated = 1000000000ull;  // far beyond any watchdog count
}

bool ParseDuration(const std::string &text, unsigned long long &seconds) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return false;

    unsigned long long multiplier = 1;
    const std::string suffix = text.substr(digits);
    if (suffix == "m") multiplier = 60;
    else if (!suffix.empty() && suffix != "s") return false;

    unsigned long long value = 0;
    for (size_t i = 0; i < digits; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Capping at every digit keeps the next step and the multiplication by 60 from
        // overflowing.
        if (value > kSaturated) value = kSaturated;
    }
    seconds = value * multiplier;
    return true;
}

}  // namespace cli
