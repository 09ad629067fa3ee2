// Durations on the command line: whole seconds, optionally with an "s" or
// "m" (minutes) suffix: "90", "90s", "5m".
#pragma once

#include <string>

namespace cli {

// Converts text to seconds. Values too large to matter saturate, so that
// range checks downstream still see them as too long. False when malformed.
bool ParseDuration(const std::string &text, unsigned long long &seconds);

}  // namespace cli
