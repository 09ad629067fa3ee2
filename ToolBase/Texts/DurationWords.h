// Durations as every message of the tool writes them: "90 s".
#pragma once

#include <string>

namespace cli {

std::string SecondsText(unsigned long long seconds);
// Milliseconds rounded up to whole seconds, so that "in 0 s" is said only when it is due.
std::string SecondsUpText(unsigned long long milliseconds);
// Milliseconds rounded up to tenths: "2 s", "0.5 s"; for limits below a second.
std::string TenthsText(unsigned long long milliseconds);
// Milliseconds cut to tenths: "0.9 s", so that a wait under a second never reads as one.
std::string TenthsCutText(unsigned long long milliseconds);

}  // namespace cli
