// One round of the plan's health checks, in plan order: processes,
// heartbeat files, commands, free memory.
#pragma once

#include <string>

#include "KeepAlivePlan.h"
#include "ProcessCheck.h"

namespace cli {

struct ChecksOutcome {
    int firstFailing = -1;  // index in plan order; -1 when every check passes
    std::string failure;    // why the first failing check fails (HealthCheckTexts)
    bool aborted = false;   // a stop ended a command before it finished
};

// The checks of one plan, round after round.
class HealthChecker {
public:
    explicit HealthChecker(const KeepAlivePlan &plan) : m_plan(plan) {}

    // Runs every check, even after one fails, so that a hung command is
    // always ended. `abortEvents` end a running command.
    ChecksOutcome Run(void *const *abortEvents, unsigned long abortCount);

private:
    const KeepAlivePlan &m_plan;
    ProcessWatch m_processes;
};

}  // namespace cli
