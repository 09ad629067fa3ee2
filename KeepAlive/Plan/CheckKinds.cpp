/*
 * Supplies the functions that the rows of kCheckKinds point to, and walks those rows to list a
 * plan's checks. PlannedChecks makes the list; ChecksByNameAlone filters it and HasHealthChecks
 * asks whether it is empty, so all three agree on what counts as a check.
 */
#include "KeepAlive/Plan/CheckKinds.h"

#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/FullPath.h"
#include "ToolBase/Texts/QuotedArgument.h"

namespace cli {

std::vector<std::string> ProcessTargets(const KeepAlivePlan &plan) { return plan.requiredProcesses; }

// The plan is not used, but the parameter must stay to fit the row's `describe` pointer.
std::string ProcessDescription(const std::string &name, const KeepAlivePlan &) { return "process " + name; }

std::vector<std::string> HeartbeatTargets(const KeepAlivePlan &plan) { return plan.heartbeatFiles; }

std::string HeartbeatDescription(const std::string &path, const KeepAlivePlan &plan) {
    return "heartbeat " + path + " within " + SecondsText(plan.heartbeatAgeSeconds);
}

std::vector<std::string> CommandTargets(const KeepAlivePlan &plan) { return plan.checkCommands; }

std::string CommandDescription(const std::string &command, const KeepAlivePlan &plan) {
    return "command " + Quoted(command) + " within " + SecondsText(plan.checkTimeoutSeconds);
}

// 0 MB: not checked.
std::vector<std::string> MemoryTargets(const KeepAlivePlan &plan) {
    if (!plan.minFreeMemoryMB) return {};
    // The number travels as text like any other target, and MemoryDescription gets it back as
    // floorMB.
    return {std::to_string(plan.minFreeMemoryMB)};
}

std::string MemoryDescription(const std::string &floorMB, const KeepAlivePlan &) {
    return "free memory at least " + floorMB + " MB";
}

std::vector<std::string> WindowTargets(const KeepAlivePlan &plan) { return plan.responsiveWindows; }

std::string WindowDescription(const std::string &name, const KeepAlivePlan &plan) {
    return "windows of " + name + " answering within " + SecondsText(plan.windowTimeoutSeconds);
}

std::vector<PlannedCheck> PlannedChecks(const KeepAlivePlan &plan) {
    std::vector<PlannedCheck> checks;
    // Kinds go in row order whatever order the options had: a memory floor of 200 and the process
    // hmi.exe give hmi.exe first, then "200".
    for (const CheckKind &kind : kCheckKinds)
        for (const std::string &target : kind.targets(plan)) checks.push_back({kind.id, target});
    return checks;
}

std::vector<PlannedCheck> ChecksByNameAlone(const KeepAlivePlan &plan) {
    std::vector<PlannedCheck> named;
    // Indexing by kind relies on the rows standing in CheckKindId order. Process and window
    // targets can pass this test: hmi.exe is kept, a full path is not.
    for (const PlannedCheck &check : PlannedChecks(plan))
        if (kCheckKinds[check.kind].nameAlone != NameAlone::NoProgram && !IsFullPath(check.target))
            named.push_back(check);
    return named;
}

bool HasHealthChecks(const KeepAlivePlan &plan) { return !PlannedChecks(plan).empty(); }

}  // namespace cli
