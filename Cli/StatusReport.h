// The watchdog's four quantities in the utility's words, and as JSON for scripts.
#pragma once

#include <string>

namespace cli {

struct WatchdogState {
    int active;   // results of the library's get operations
    int mode;
    int counter;
    int status;
};

// "?" stands for any value outside the quantity's range.
std::string ActiveText(int active);
std::string ModeText(int mode);
std::string CounterText(int counter);
std::string StatusText(int status);

// Four lines: "Active : ...", "Mode : ...", "Counter : ...", "Status : ...".
std::string FormatStatusLines(const WatchdogState &state);
// One line: {"active":0|1,"mode":0|1,"counter":0-255,"status":0|1}
std::string FormatStatusJson(const WatchdogState &state);

}  // namespace cli
