#include "KeepAlive/Checks/PlanChecks.h"

#include "KeepAlive/Checks/CommandCheck.h"
#include "KeepAlive/Checks/HeartbeatCheck.h"
#include "KeepAlive/Checks/MemoryCheck.h"
#include "KeepAlive/Checks/ProcessCheck.h"

namespace cli {

void AddPlanChecks(const KeepAlivePlan &plan, const StopSignal &stop, Clock &clock, HealthChecker &checker) {
    for (const std::string &name : plan.requiredProcesses) checker.Add(std::make_unique<ProcessCheck>(name));
    for (const std::string &path : plan.heartbeatFiles)
        checker.Add(std::make_unique<HeartbeatCheck>(path, plan.heartbeatAgeSeconds, clock, stop));
    for (const std::string &command : plan.checkCommands)
        checker.Add(std::make_unique<CommandCheck>(command, plan.checkTimeoutSeconds, stop));
    if (plan.minFreeMemoryMB) checker.Add(std::make_unique<MemoryCheck>(plan.minFreeMemoryMB));
}

}  // namespace cli
