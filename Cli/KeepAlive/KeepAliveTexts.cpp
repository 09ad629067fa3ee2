/*
 * Builds the keep-alive's messages as strings and leaves the writing to the caller. The functions
 * named Line end their text with a line feed, while those named Text add none. Figures come either
 * from the plan of this process or from the owner record of another one, where a 0 field is left
 * out of the wording.
 */
#include "KeepAliveTexts.h"

#include "ResultMessages.h"

namespace cli {

namespace {

const char kStopHint[] = "stop it with \"Tarrow_WDT_Cli keepalive stop\"";

std::string Seconds(unsigned long value) { return std::to_string(value) + " s"; }

// The counter in its own unit, with a plural except for 1: "1 minute", "90 seconds".
std::string CounterDescription(const KeepAlivePlan &plan) {
    return std::to_string(plan.counter) + (plan.unit == kUnitMinute ? " minute" : " second") +
           (plan.counter == 1 ? "" : "s");
}

// Falls back to the bare name when the process id is 0, so no message shows "process 0".
std::string ProcessName(const KeepAliveOwner &owner) {
    return owner.processId ? "keep-alive (process " + std::to_string(owner.processId) + ")"
                           : std::string("keep-alive");
}

}  // namespace

std::string KeepAliveStartedLine(const KeepAlivePlan &plan, unsigned long processId) {
    std::string timeout = "timeout " + Seconds(plan.effectiveSeconds) + " (counter " +
                          CounterDescription(plan);
    // The two differ only after rounding to minutes: a request of 256 s reads "timeout 300 s
    // (counter 5 minutes, rounded up from 256 s)".
    if (plan.effectiveSeconds != plan.requestedSeconds)
        timeout += ", rounded up from " + Seconds(plan.requestedSeconds);
    timeout += ")";
    return "keep-alive started (process " + std::to_string(processId) + "): " + timeout +
           ", refresh every " + Seconds(plan.intervalSeconds) +
           (plan.disableOnExit ? ", disabled on exit" : "") + "; stop with Ctrl+C or " +
           "\"Tarrow_WDT_Cli keepalive stop\"\n";
}

std::string KeepAliveStoppedLine(const KeepAlivePlan &plan) {
    if (plan.disableOnExit) return "keep-alive stopped: counter 0 written, the watchdog is disabled\n";
    // "Within", because part of the count has already run down since the last refresh; the full
    // effective time is the upper bound.
    return "keep-alive stopped: the watchdog goes on counting and resets the board within " +
           Seconds(plan.effectiveSeconds) + " unless something refreshes it\n";
}

std::string RefreshFailedText(int result) { return "refresh failed: " + FailureMessage(result); }

std::string AnotherKeepAliveText(const KeepAliveOwner &owner) {
    std::string text = "another keep-alive is running";
    // Timeout and interval sit inside the process parentheses, so without an id they are dropped
    // even if known.
    if (owner.processId) {
        text += " (process " + std::to_string(owner.processId);
        if (owner.timeoutSeconds) text += ", timeout " + Seconds(owner.timeoutSeconds);
        if (owner.intervalSeconds) text += ", refresh every " + Seconds(owner.intervalSeconds);
        text += ")";
    }
    return text + "; " + kStopHint;
}

std::string KeepAliveEndedLine(const KeepAliveOwner &owner) { return ProcessName(owner) + " stopped\n"; }

// The caller passes seconds, not the milliseconds it waited: 10000 ms arrives as 10 and reads
// "within 10 s".
std::string KeepAliveNotEndedText(const KeepAliveOwner &owner, unsigned long waitedSeconds) {
    return "asked the " + ProcessName(owner) + " to stop, but it has not ended within " +
           Seconds(waitedSeconds);
}

std::string NoKeepAliveText() { return "no keep-alive is running"; }

}  // namespace cli
