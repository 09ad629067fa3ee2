// A plan's health checks, built with their targets, in plan order:
// processes, heartbeat files, commands, free memory.
#pragma once

#include "KeepAlive/Health/HealthChecker.h"
#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

// `clock` is the keep-alive's monotonic clock, for the heartbeat files' ages.
void AddPlanChecks(const KeepAlivePlan &plan, const StopSignal &stop, Clock &clock, HealthChecker &checker);

}  // namespace cli
