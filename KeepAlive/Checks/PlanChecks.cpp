#include "KeepAlive/Checks/PlanChecks.h"

#include <memory>

#include "KeepAlive/Checks/CommandCheck.h"
#include "KeepAlive/Checks/HeartbeatCheck.h"
#include "KeepAlive/Checks/MemoryCheck.h"
#include "KeepAlive/Checks/ProcessCheck.h"
#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

void AddPlanChecks(const KeepAlivePlan &plan, const StopSignal &stop, Clock &clock, HealthChecker &checker,
                   ProcessLister listProcesses, WindowAsker askWindows, bool elevated) {
    std::shared_ptr<RoundProcessList> processes;  // made for the first process check
    for (const PlannedCheck &check : PlannedChecks(plan)) {
        // No default: a kind without its case here does not compile.
        switch (check.kind) {
        case kProcessKind:
            if (!processes) {
                processes = std::make_shared<RoundProcessList>(listProcesses);
                checker.BeforeEachRound([processes] { processes->Forget(); });
            }
            checker.Add(std::make_unique<ProcessCheck>(check.target, processes));
            break;
        case kHeartbeatKind:
            checker.Add(std::make_unique<HeartbeatCheck>(check.target, plan.heartbeatAgeSeconds, clock, stop));
            break;
        case kCommandKind:
            checker.Add(std::make_unique<CommandCheck>(check.target, plan.checkTimeoutSeconds, stop, elevated));
            break;
        case kMemoryKind:
            checker.Add(std::make_unique<MemoryCheck>(plan.minFreeMemoryMB));
            break;
        case kWindowKind:
            checker.Add(std::make_unique<WindowCheck>(check.target, plan.windowTimeoutSeconds, stop, askWindows));
            break;
        case kCheckKindCount:
            break;
        }
    }
}

}  // namespace cli
