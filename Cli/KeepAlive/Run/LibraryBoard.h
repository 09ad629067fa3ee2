// The board seam on the library: each move is the WDT_ calls it takes.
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
};

}  // namespace cli
