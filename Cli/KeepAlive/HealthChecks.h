// One round of the plan's health checks, in plan order: processes,
// heartbeat files, commands, free memory.
#pragma once

#include <string>

#include "KeepAlivePlan.h"

namespace cli {

struct ChecksOutcome {
    int firstFailing = -1;  // index in plan order; -1 when every check passes
    std::string failure;    // why the first failing check fails (HealthCheckTexts)
    bool aborted = false;   // a stop ended a command before it finished
};

// Runs every check, even after one fails, so that each round costs the same
// and a hung command is always ended. `abortEvents` end a running command.
ChecksOutcome RunHealthChecks(const KeepAlivePlan &plan, void *const *abortEvents, unsigned long abortCount);

}  // namespace cli
