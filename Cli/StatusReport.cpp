/*
 * Puts the four watchdog quantities into words for people, or into one JSON line for scripts. The
 * words come from the shared terms functions; the JSON carries the plain numbers.
 */
#include "StatusReport.h"

#include "CounterRange.h"
#include "QuantityWords.h"

namespace cli {

std::string ActiveText(int active) { return terms::ActiveWord(active); }
std::string ModeText(int mode) { return terms::ModeWord(mode); }
std::string StatusText(int status) { return terms::StatusWord(status); }

// Scripts are promised 0 to 255 or "?", where the utility's field shows any
// other count as its number.
std::string CounterText(int counter) {
    // Tested first because 0 is within range but means disabled. With a maximum of 255, 45 gives
    // "45", while 300 and -1 give the unknown word.
    if (counter == 0) return terms::kCounterDisabledWord;
    if (counter < 0 || static_cast<unsigned>(counter) > terms::kMaxCounter) return terms::kUnknownWord;
    return std::to_string(counter);
}

std::string FormatStatusLines(const WatchdogState &state) {
    return "Active : " + ActiveText(state.active) + "\n" +
           "Mode : " + ModeText(state.mode) + "\n" +
           "Counter : " + CounterText(state.counter) + "\n" +
           "Status : " + StatusText(state.status) + "\n";
}

// Numbers are written unchecked, so a failure result of -1 would appear as -1; callers must sort
// those out first.
std::string FormatStatusJson(const WatchdogState &state) {
    return "{\"active\":" + std::to_string(state.active) + ",\"mode\":" + std::to_string(state.mode) +
           ",\"counter\":" + std::to_string(state.counter) + ",\"status\":" +
           std::to_string(state.status) + "}\n";
}

}  // namespace cli
