#include "KeepAlivePlan.h"

#include "CounterRange.h"
#include "Duration.h"
#include "QuotedArgument.h"

namespace cli {

const char kTimeoutAccepted[] =
    "use 1 to 255 seconds (\"90\", \"90s\") or up to 255 minutes (\"5m\")";

namespace {

// The option's duration, above zero; otherwise `error` says what was wrong
// and what `accepted`.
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

}  // namespace

bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error) {
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--timeout", timeoutText, kTimeoutAccepted, seconds, error)) return false;
    if (seconds <= terms::kMaxCounter) {
        plan.unit = kUnitSecond;
        plan.counter = static_cast<unsigned>(seconds);
        plan.effectiveSeconds = plan.counter;
    } else {
        const unsigned long long minutes = (seconds + 59) / 60;
        if (minutes > terms::kMaxCounter) {
            error = "--timeout " + Quoted(timeoutText) +
                    " is longer than the watchdog can count (255 minutes); " + kTimeoutAccepted;
            return false;
        }
        plan.unit = kUnitMinute;
        plan.counter = static_cast<unsigned>(minutes);
        plan.effectiveSeconds = plan.counter * 60;
    }
    plan.requestedSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error) {
    const unsigned timeout = plan.requestedSeconds;
    const std::string accepted = timeout > 1
        ? "use 1 to " + std::to_string(timeout - 1) + " seconds, below the timeout of " +
              std::to_string(timeout) + " s"
        : std::string("use a timeout of at least 2 s, so that a refresh fits before it");

    if (intervalText.empty()) {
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
    if (seconds >= timeout) {
        error = "--interval " + Quoted(intervalText) + " is not below the timeout; " + accepted;
        return false;
    }
    plan.intervalSeconds = static_cast<unsigned>(seconds);
    return true;
}

}  // namespace cli
