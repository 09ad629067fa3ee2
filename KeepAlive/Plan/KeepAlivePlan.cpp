/*
 * Fits a time into the counter, in seconds while they fit, otherwise in whole minutes.
 */
#include "KeepAlive/Plan/KeepAlivePlan.h"

#include "CounterRange.h"

namespace cli {

bool CountFor(unsigned long long seconds, CountUnit &unit, unsigned &counter, unsigned &effectiveSeconds) {
    if (seconds <= terms::kMaxCounter) {
        unit = kUnitSecond;
        counter = static_cast<unsigned>(seconds);
        effectiveSeconds = counter;
        return true;
    }
    // Rounds up: 256 s becomes 5 minutes, 300 s effective. Beyond the limit the outputs stay
    // untouched.
    const unsigned long long minutes = (seconds + 59) / 60;
    if (minutes > terms::kMaxCounter) return false;
    unit = kUnitMinute;
    counter = static_cast<unsigned>(minutes);
    effectiveSeconds = counter * 60;
    return true;
}

}  // namespace cli
