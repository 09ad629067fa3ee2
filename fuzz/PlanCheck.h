// What every keep-alive plan that was accepted promises, whichever way it
// was reached: a count the chip can hold that never fires before the
// requested time, and a refresh strictly inside the timeout.
#pragma once

#include "CounterRange.h"
#include "FuzzCheck.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

inline void CheckAcceptedCount(const cli::KeepAlivePlan &plan) {
    FUZZ_CHECK(plan.counter >= 1 && plan.counter <= terms::kMaxCounter);
    FUZZ_CHECK(plan.requestedSeconds >= 1);
    if (plan.unit == cli::kUnitSecond) {
        // Up to 255 s the count is the request itself.
        FUZZ_CHECK(plan.requestedSeconds <= terms::kMaxCounter);
        FUZZ_CHECK(plan.counter == plan.requestedSeconds);
        FUZZ_CHECK(plan.effectiveSeconds == plan.counter);
    } else {
        // Above that, the request in whole minutes, rounded up.
        FUZZ_CHECK(plan.unit == cli::kUnitMinute);
        FUZZ_CHECK(plan.requestedSeconds > terms::kMaxCounter);
        FUZZ_CHECK(plan.effectiveSeconds == plan.counter * 60);
        FUZZ_CHECK(plan.effectiveSeconds >= plan.requestedSeconds);
        FUZZ_CHECK(plan.effectiveSeconds - plan.requestedSeconds < 60);
    }
}

inline void CheckAcceptedPlan(const cli::KeepAlivePlan &plan) {
    CheckAcceptedCount(plan);
    FUZZ_CHECK(plan.intervalSeconds >= 1);
    FUZZ_CHECK(plan.intervalSeconds < plan.requestedSeconds);
}

// A whole plan from the keep-alive's options: besides the above, a check
// command's time-out fits inside the timeout, a heartbeat age is never zero,
// and what a shutdown leaves is a count the chip holds.
inline void CheckAcceptedOptions(const cli::KeepAlivePlan &plan) {
    CheckAcceptedPlan(plan);
    FUZZ_CHECK(plan.checkTimeoutSeconds >= 1 && plan.checkTimeoutSeconds < plan.requestedSeconds);
    // A healthy round feeds in time even with every command at its time-out.
    FUZZ_CHECK(plan.intervalSeconds + plan.checkCommands.size() * plan.checkTimeoutSeconds + 1 < plan.effectiveSeconds);
    FUZZ_CHECK(plan.heartbeatAgeSeconds >= 1);
    FUZZ_CHECK(plan.shutdownCounter <= terms::kMaxCounter);
    if (plan.shutdownCounter) {
        const unsigned unitSeconds = plan.shutdownUnit == cli::kUnitMinute ? 60 : 1;
        FUZZ_CHECK(plan.shutdownSeconds == plan.shutdownCounter * unitSeconds);
    } else {
        FUZZ_CHECK(plan.shutdownSeconds == 0);
    }
    for (const std::string &name : plan.requiredProcesses) FUZZ_CHECK(!name.empty());
    for (const std::string &path : plan.heartbeatFiles) FUZZ_CHECK(!path.empty());
    for (const std::string &command : plan.checkCommands) FUZZ_CHECK(!command.empty());
}
