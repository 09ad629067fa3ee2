// Durations on a command line, the same in every program: a bare number is
// seconds, "s" seconds, "m" minutes, "h" hours ("90", "90s", "5m", "1h").
// Where a clock is set more finely than in seconds, "ms" milliseconds too
// ("500ms").
#pragma once

#include <string>

namespace numbers {

// Whole seconds: "90", "90s", "5m", "1h". Long values saturate (see WholeNumber.h),
// so that range checks downstream still see them as too long. False when
// malformed.
bool ParseDurationSeconds(const std::string &text, unsigned long long &seconds);

// Milliseconds: also "500ms"; a bare number is still seconds.
bool ParseDurationMilliseconds(const std::string &text, unsigned long long &milliseconds);

}  // namespace numbers
