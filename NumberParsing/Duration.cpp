/*
 * Turns an amount with an optional unit suffix into seconds or milliseconds. Both public functions
 * hand their own unit table to one template, which splits the text at the first non-digit and
 * leaves the digits to ParseDecimal.
 */
#include "Duration.h"

#include <stddef.h>

#include "WholeNumber.h"

namespace numbers {

namespace {

struct Unit {
    const char *suffix;
    unsigned long long scale;  // in the result's unit
};

const Unit kInSeconds[] = {{"", 1}, {"s", 1}, {"m", 60}, {"h", 3600}};
const Unit kInMilliseconds[] = {{"", 1000}, {"s", 1000}, {"m", 60000}, {"h", 3600000}, {"ms", 1}};

// The amount's digits, then one of `units`' suffixes and nothing else.
template <size_t N>
bool ParseWithUnits(const std::string &text, const Unit (&units)[N], unsigned long long &result) {
    const size_t digits = text.find_first_not_of("0123456789");
    const std::string suffix = digits == std::string::npos ? std::string() : text.substr(digits);
    unsigned long long amount = 0;
    if (!ParseDecimal(text.substr(0, digits), amount)) return false;
    // A bare number has an empty suffix, which matches the "" entry; "5m" in milliseconds gives 5
    // * 60000 = 300000. ParseDecimal's cap keeps the largest product at 3600000000000000.
    for (const Unit &unit : units) {
        if (suffix == unit.suffix) {
            result = amount * unit.scale;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseDurationSeconds(const std::string &text, unsigned long long &seconds) {
    return ParseWithUnits(text, kInSeconds, seconds);
}

bool ParseDurationMilliseconds(const std::string &text, unsigned long long &milliseconds) {
    return ParseWithUnits(text, kInMilliseconds, milliseconds);
}

}  // namespace numbers
