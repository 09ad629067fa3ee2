// The watchdog as the keep-alive drives it, in the moves a keep-alive
// makes; results are the library's (WDT_SUCCESS, or its failure codes). One
// implementation calls the library, a test's keeps a board in memory.
#pragma once

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// Active and the count unit as a round read them: the library's results.
struct PlanFinding {
    int active;
    int unit;
};

class Board {
public:
    virtual ~Board() = default;
    // Unit, counter and Active as the plan says.
    virtual int Arm(const KeepAlivePlan &plan) = 0;
    // Rewrites the counter: the refresh.
    virtual int Feed(unsigned counter) = 0;
    // Active and the count unit; `found` is valid on success only.
    virtual int ReadPlan(PlanFinding &found) = 0;
    // Puts back what `found` shows another program changed.
    virtual int RestorePlan(const KeepAlivePlan &plan, const PlanFinding &found) = 0;
    // The last write: `counter` in `unit`, on a board that counts in `current`.
    virtual int Leave(CountUnit current, CountUnit unit, unsigned counter) = 0;
    // The counter as it counts down; valid on success only.
    virtual int ReadCounter(unsigned &counter) = 0;
    // The time-out status bit, which the chip keeps over the reset it causes;
    // `timedOut` is valid on success only.
    virtual int ReadTimedOut(bool &timedOut) = 0;
    virtual int ClearTimedOut() = 0;
    // The configuration chip's ID (global registers 0x20 and 0x21), read in
    // one sequence under the bus lock; valid on success only.
    virtual int ReadChipId(unsigned &id) = 0;

    // The longest that a call since the last ask waited for the ISA bus
    // before it ran, in ms on a monotonic clock; 0 when none ran. A call that
    // gave up is not among them: its result says the bus stayed busy.
    virtual unsigned long long TakeLongestBusWaitMs() = 0;
    // The counter written straight through the port provider, without the
    // ISA-bus lock that another program has held past every wait: for a
    // healthy machine that the board would otherwise reset.
    virtual int FeedOutsideLock(unsigned counter) = 0;
};

}  // namespace cli
