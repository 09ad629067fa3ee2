#include "StatusReport.h"

namespace cli {

namespace {

std::string BitText(int value, const char *zero, const char *one) {
    if (value == 0) return zero;
    if (value == 1) return one;
    return "?";
}

}  // namespace

std::string ActiveText(int active) { return BitText(active, "Inactive", "Active"); }
std::string ModeText(int mode) { return BitText(mode, "Second", "Minute"); }
std::string StatusText(int status) { return BitText(status, "Running", "Time-out"); }

std::string CounterText(int counter) {
    if (counter == 0) return "0 (Disable)";
    if (counter < 0 || counter > 255) return "?";
    return std::to_string(counter);
}

std::string FormatStatusLines(const WatchdogState &state) {
    return "Active : " + ActiveText(state.active) + "\n" +
           "Mode : " + ModeText(state.mode) + "\n" +
           "Counter : " + CounterText(state.counter) + "\n" +
           "Status : " + StatusText(state.status) + "\n";
}

std::string FormatStatusJson(const WatchdogState &state) {
    return "{\"active\":" + std::to_string(state.active) + ",\"mode\":" + std::to_string(state.mode) +
           ",\"counter\":" + std::to_string(state.counter) + ",\"status\":" +
           std::to_string(state.status) + "}\n";
}

}  // namespace cli
