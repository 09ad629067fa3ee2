// A plan's health checks, built with their targets in the checks' one order
// (CheckKinds.h).
#pragma once

#include "KeepAlive/Checks/ProcessList.h"
#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Health/HealthChecker.h"
#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

// `clock` is the keep-alive's monotonic clock, for the heartbeat files' ages;
// `listProcesses` lists the running processes for the process checks, once a
// round at most; `askWindows` looks at a program's windows, here or through
// the service's agent in the user's session; `elevated`: the keep-alive runs
// with more rights than its users, and judges what its commands run.
void AddPlanChecks(const KeepAlivePlan &plan, const StopSignal &stop, Clock &clock, HealthChecker &checker,
                   ProcessLister listProcesses = ListRunningProcesses, WindowAsker askWindows = AskWindowsHere(),
                   bool elevated = false);

}  // namespace cli
