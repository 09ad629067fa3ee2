/*
 * Turns option texts into the numbers of a KeepAlivePlan and, on refusal, into an error message
 * that names the option and what it accepts. ChooseCount has to run first: ChooseInterval measures
 * against the requestedSeconds it stores, and ChooseShutdownCount copies its unit when the
 * shutdown count is zero. Both count choosers share CountFor, so a timeout and a shutdown timeout
 * of the same length give the same unit and counter.
 */
#include "KeepAlivePlan.h"

#include "CounterRange.h"
#include "Duration.h"
#include "QuotedArgument.h"

namespace cli {

// Has to begin with "use ": ChooseShutdownCount skips those four characters to join the rest onto
// its own sentence.
const char kTimeoutAccepted[] =
    "use 1 to 255 seconds (\"90\", \"90s\") or up to 255 minutes (\"5m\")";

bool ParseNonZeroDuration(const char *option, const std::string &text, const std::string &accepted,
                          unsigned long long &seconds, std::string &error) {
    if (!numbers::ParseDurationSeconds(text, seconds)) {
        error = std::string(option) + " " + Quoted(text) + " is not a duration; " + accepted;
        return false;
    }
    if (seconds == 0) {
        error = std::string(option) + " " + Quoted(text) + " is zero; " + accepted;
        return false;
    }
    return true;
}

namespace {

// Seconds up to 255 s, else whole minutes rounded up; false beyond 255 minutes.
bool CountFor(unsigned long long seconds, CountUnit &unit, unsigned &counter, unsigned &effective) {
    // 255 s stays in seconds; 256 s is the first value to go over to minutes.
    if (seconds <= terms::kMaxCounter) {
        unit = kUnitSecond;
        counter = static_cast<unsigned>(seconds);
        effective = counter;
        return true;
    }
    // Adding 59 rounds up: 256 s gives 315 / 60 = 5 minutes, 300 s in effect, while exactly 300 s
    // also gives 5.
    const unsigned long long minutes = (seconds + 59) / 60;
    // 15300 s is the last to fit; 15301 s would need 256 minutes. The outputs are still untouched
    // here.
    if (minutes > terms::kMaxCounter) return false;
    unit = kUnitMinute;
    counter = static_cast<unsigned>(minutes);
    effective = counter * 60;
    return true;
}

}  // namespace

bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error) {
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--timeout", timeoutText, kTimeoutAccepted, seconds, error)) return false;
    if (!CountFor(seconds, plan.unit, plan.counter, plan.effectiveSeconds)) {
        error = "--timeout " + Quoted(timeoutText) +
                " is longer than the watchdog can count (255 minutes); " + kTimeoutAccepted;
        return false;
    }
    // Kept beside effectiveSeconds because the interval is checked against the request and the
    // start line mentions the rounding. CountFor has capped the value, so the cast loses nothing.
    plan.requestedSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool ChooseShutdownCount(const std::string &text, KeepAlivePlan &plan, std::string &error) {
    const std::string accepted = std::string("use 0 to leave the watchdog disabled, or ") + (kTimeoutAccepted + 4);
    unsigned long long seconds = 0;
    // Parsed here and not through ParseNonZeroDuration, because zero is a valid answer for this
    // option.
    if (!numbers::ParseDurationSeconds(text, seconds)) {
        error = "--shutdown-timeout " + Quoted(text) + " is not a duration; " + accepted;
        return false;
    }
    if (seconds == 0) {
        // Counter 0 needs no unit of its own; taking the plan's keeps the three fields consistent.
        plan.shutdownUnit = plan.unit;
        plan.shutdownCounter = 0;
        plan.shutdownSeconds = 0;
        return true;
    }
    if (!CountFor(seconds, plan.shutdownUnit, plan.shutdownCounter, plan.shutdownSeconds)) {
        error = "--shutdown-timeout " + Quoted(text) +
                " is longer than the watchdog can count (255 minutes); " + accepted;
        return false;
    }
    return true;
}

// The heartbeat age, check timeout and startup grace don't count: they only tune checks and watch
// nothing by themselves.
bool HasHealthChecks(const KeepAlivePlan &plan) {
    return !plan.requiredProcesses.empty() || !plan.heartbeatFiles.empty() || !plan.checkCommands.empty() ||
           plan.minFreeMemoryMB != 0;
}

bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error) {
    // The request, not the rounded-up time: with 256 s asked and 300 s counted, the interval must
    // still be below 256 s.
    const unsigned timeout = plan.requestedSeconds;
    // A 1 s timeout has no whole second below it, so the advice becomes a longer timeout instead
    // of a range "1 to 0".
    const std::string accepted = timeout > 1
        ? "use 1 to " + std::to_string(timeout - 1) + " seconds, below the timeout of " +
              std::to_string(timeout) + " s"
        : std::string("use a timeout of at least 2 s, so that a refresh fits before it");

    if (intervalText.empty()) {
        // 90 s gives 30 s. 2 s gives 0, raised to 1, which still fits; 1 s also gives 1, which is
        // not below the timeout and is refused.
        const unsigned third = timeout / 3;
        plan.intervalSeconds = third > 0 ? third : 1;
        if (plan.intervalSeconds >= timeout) {
            error = "--timeout of " + std::to_string(timeout) + " s leaves no time between refreshes; " +
                    accepted;
            return false;
        }
        return true;
    }

    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--interval", intervalText, accepted, seconds, error)) return false;
    // An equal interval is refused too, since the refresh would fall due just as the requested
    // time ends.
    if (seconds >= timeout) {
        error = "--interval " + Quoted(intervalText) + " is not below the timeout; " + accepted;
        return false;
    }
    plan.intervalSeconds = static_cast<unsigned>(seconds);
    return true;
}

}  // namespace cli
