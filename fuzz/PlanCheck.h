// What every keep-alive plan that was accepted promises, whichever way it
// was reached: a count the chip can hold that never fires before the
// requested time, and a refresh strictly inside the timeout.
#pragma once

#include "CounterRange.h"
#include "FuzzCheck.h"
#include "KeepAlive/KeepAlivePlan.h"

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
