/*
 * Judges register values already read, so that arming and refreshing share one rule for the
 * counter.
 */
#include "KeepAlive/Core/WatchdogAnswers.h"

#include "DLL_source/ChipAccess/ChipRegisters.h"

namespace cli {

// The range is tested before the cast, which would cut 0x12345 to 0x2345.
bool ChipIdAnswers(unsigned id) { return id <= 0xFFFF && ChipRegisters::ChipAnswers(static_cast<uint16_t>(id)); }

bool ArmingReadsBack(const KeepAlivePlan &plan, const PlanFinding &found, unsigned counter) {
    return found.active == 1 && found.unit == static_cast<int>(plan.unit) && RefreshReadsBack(plan, counter);
}

bool RefreshReadsBack(const KeepAlivePlan &plan, unsigned counter) { return counter <= plan.counter; }

}  // namespace cli
