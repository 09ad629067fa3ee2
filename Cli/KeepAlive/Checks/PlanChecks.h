// A plan's health checks, built with their targets, in plan order:
// processes, heartbeat files, commands, free memory.
#pragma once

#include "KeepAlive/Checks/HealthChecker.h"
#include "KeepAlive/Checks/StopSignal.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

void AddPlanChecks(const KeepAlivePlan &plan, const StopSignal &stop, HealthChecker &checker);

}  // namespace cli
