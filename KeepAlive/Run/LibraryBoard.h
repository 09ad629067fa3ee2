// The board seam on the library: each move is the WDT_ calls it takes, each
// call timed for its wait on the ISA bus.
#pragma once

#include "KeepAlive/Core/Board.h"

namespace cli {

class LibraryBoard : public Board {
public:
    int Arm(const KeepAlivePlan &plan) override;
    int Feed(unsigned counter) override;
    int ReadPlan(PlanFinding &found) override;
    int RestorePlan(const KeepAlivePlan &plan, const PlanFinding &found) override;
    int Leave(CountUnit current, CountUnit unit, unsigned counter) override;
    int ReadCounter(unsigned &counter) override;
    int ReadTimedOut(bool &timedOut) override;
    int ClearTimedOut() override;
    int ReadChipId(unsigned &id) override;
    unsigned long long TakeLongestBusWaitMs() override;
    int FeedOutsideLock(unsigned counter) override;

private:
    // Calls `call` and keeps how long it took when it ran: the wait for the
    // bus, and a few port accesses besides.
    template <typename Call>
    int Timed(Call call);
    int WriteCount(CountUnit current, CountUnit unit, unsigned counter);

    unsigned long long m_longestWaitMs = 0;
};

}  // namespace cli
