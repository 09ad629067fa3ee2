/*
 * Formats durations with integer arithmetic only, rounding up or cutting as each function needs.
 */
#include "ToolBase/Texts/DurationWords.h"

namespace cli {

std::string SecondsText(unsigned long long seconds) { return std::to_string(seconds) + " s"; }

// 1000 ms gives "1 s", 1001 ms gives "2 s".
std::string SecondsUpText(unsigned long long milliseconds) { return SecondsText((milliseconds + 999) / 1000); }

std::string TenthsText(unsigned long long milliseconds) {
    const unsigned long long tenths = (milliseconds + 99) / 100;
    // 1950 ms rounds up to 20 tenths and reads "2 s", without ".0".
    if (tenths % 10 == 0) return SecondsText(tenths / 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::string TenthsCutText(unsigned long long milliseconds) {
    // 1999 ms gives "1.9 s".
    return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) + " s";
}

}  // namespace cli
