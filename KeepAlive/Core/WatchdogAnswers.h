// Whether a watchdog answers behind the library's results. A board without
// the chip, or with the port driver blocked, reads 0xFF at every port: the
// ID 0xFFFF, Active and the minute bit set, the counter 255. The library
// "works" all the same, so the keep-alive reads back what it wrote.
#pragma once

#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// The chip's ID as read: 0xFFFF and 0x0000 are no chip.
bool ChipIdAnswers(unsigned id);

// Right after arming: Active on, the plan's unit, and a counter no higher
// than the one written (it may have counted down since).
bool ArmingReadsBack(const KeepAlivePlan &plan, const PlanFinding &found, unsigned counter);

// Right after a refresh: a counter above the one written did not take.
bool RefreshReadsBack(const KeepAlivePlan &plan, unsigned counter);

}  // namespace cli
