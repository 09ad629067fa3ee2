#include "KeepAlive/Run/LibraryBoard.h"

#include "System/LibraryResult.h"
#include "Tarrow_WDT.h"
#include "Texts/ResultMessages.h"

namespace cli {

namespace {

// Never a moment with a shorter count than either side: a longer unit goes
// before the counter, a shorter one after it.
int WriteCount(CountUnit current, CountUnit unit, unsigned counter) {
    int result = WDT_SUCCESS;
    if (unit > current) result = Explained(WDT_Set_Count_Mode(unit));
    if (result == WDT_SUCCESS) result = Explained(WDT_Set_Counter(static_cast<int>(counter)));
    if (result == WDT_SUCCESS && unit < current) result = Explained(WDT_Set_Count_Mode(unit));
    return result;
}

}  // namespace

// The board may still be counting what an earlier keep-alive left, in either
// unit: the unit it counts in decides the order, so that a minute left on a
// board armed for 30 s is never read as a second.
int LibraryBoard::Arm(const KeepAlivePlan &plan) {
    const int current = Explained(WDT_Get_Count_Mode());
    if (IsFailureResult(current)) return current;
    int result = WriteCount(current == kUnitMinute ? kUnitMinute : kUnitSecond, plan.unit, plan.counter);
    if (result == WDT_SUCCESS) result = Explained(WDT_Set_Active(1));
    return result;
}

int LibraryBoard::Feed(unsigned counter) { return Explained(WDT_Set_Counter(static_cast<int>(counter))); }

int LibraryBoard::ReadPlan(PlanFinding &found) {
    const int active = Explained(WDT_Get_Active());
    if (IsFailureResult(active)) return active;
    const int unit = Explained(WDT_Get_Count_Mode());
    if (IsFailureResult(unit)) return unit;
    found = {active, unit};
    return WDT_SUCCESS;
}

// Both are tried, so that a failing one still lets the other be put back.
int LibraryBoard::RestorePlan(const KeepAlivePlan &plan, const PlanFinding &found) {
    int result = WDT_SUCCESS;
    if (found.unit != plan.unit) result = Explained(WDT_Set_Count_Mode(plan.unit));
    if (found.active != 1) {
        const int active = Explained(WDT_Set_Active(1));
        if (result == WDT_SUCCESS) result = active;
    }
    return result;
}

int LibraryBoard::Leave(CountUnit current, CountUnit unit, unsigned counter) {
    return WriteCount(current, unit, counter);
}

int LibraryBoard::ReadCounter(unsigned &counter) {
    const int read = Explained(WDT_Get_Counter());
    if (IsFailureResult(read)) return read;
    counter = static_cast<unsigned>(read);
    return WDT_SUCCESS;
}

int LibraryBoard::ReadTimedOut(bool &timedOut) {
    const int status = Explained(WDT_Get_Status());
    if (IsFailureResult(status)) return status;
    timedOut = status == 1;
    return WDT_SUCCESS;
}

int LibraryBoard::ClearTimedOut() { return Explained(WDT_Set_Status_Clear()); }

}  // namespace cli
