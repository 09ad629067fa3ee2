// Durations as every message of the tool writes them: "90 s".
#pragma once

#include <string>

namespace cli {

std::string SecondsText(unsigned long long seconds);
// Milliseconds rounded up to whole seconds, so that "in 0 s" is said only when it is due.
std::string SecondsUpText(unsigned long long milliseconds);

}  // namespace cli
