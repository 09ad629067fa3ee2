/*
 * Writes durations in whole seconds; adding 999 before dividing turns 1001 ms into "2 s".
 */
#include "Texts/DurationWords.h"

namespace cli {

std::string SecondsText(unsigned long long seconds) { return std::to_string(seconds) + " s"; }

std::string SecondsUpText(unsigned long long milliseconds) { return SecondsText((milliseconds + 999) / 1000); }

}  // namespace cli
