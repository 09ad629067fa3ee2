/*
 * Adds up how long a plan's repairs may keep a failing machine fed, and puts repairs and remedy
 * into words. The sums build on each other: one attempt's length goes into the longest fed
 * failure, and the description prints both. A separate helper splits a command line into program
 * and arguments.
 */
#include "KeepAlive/Plan/RecoveryPlan.h"

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/QuotedArgument.h"

namespace cli {

bool HasRepair(const KeepAlivePlan &plan) { return !plan.restartApp.empty() || !plan.repairCommand.empty(); }

unsigned long long RepairAttemptSeconds(const KeepAlivePlan &plan) {
    unsigned long long seconds = 0;
    if (!plan.restartApp.empty()) seconds += kRestartAppEndWaitSeconds + kRestartAppStartSeconds;
    if (!plan.repairCommand.empty()) seconds += plan.repairTimeoutSeconds;
    return seconds;
}

unsigned long long LongestFedFailureSeconds(const KeepAlivePlan &plan) {
    // Without a repair the delay and grace count for nothing, whatever the plan holds.
    if (!HasRepair(plan)) return 0;
    // The delay counts once, the grace per attempt: 2 attempts of 75 s with 30 s grace after 10 s
    // give 220 s.
    return plan.repairMaximum * (RepairAttemptSeconds(plan) + plan.repairGraceSeconds) + plan.repairAfterSeconds;
}

std::string RepairDescription(const KeepAlivePlan &plan) {
    std::string what;
    if (!plan.restartApp.empty()) what = "restart-app " + plan.restartApp;
    if (!plan.repairCommand.empty())
        what += (what.empty() ? "" : ", then ") + std::string("repair-command ") + Quoted(plan.repairCommand);
    return what;
}

std::string RecoveryDescription(const KeepAlivePlan &plan) {
    std::string text;
    if (HasRepair(plan)) {
        text = "repair: " + RepairDescription(plan) + ", " +
               (plan.repairMaximum == 1 ? std::string("1 attempt") : std::to_string(plan.repairMaximum) + " attempts") +
               " per failure";
        if (plan.repairAfterSeconds) text += " after " + SecondsText(plan.repairAfterSeconds) + " of failing";
        text += ", each fed for up to " + SecondsText(RepairAttemptSeconds(plan)) + " + " +
                SecondsText(plan.repairGraceSeconds) + " of grace: a failure is fed for at most " +
                SecondsText(LongestFedFailureSeconds(plan)) + "; ";
    }
    // With no repair the text is still empty here, so the remedy stands alone.
    if (plan.restartOnFailure)
        return text + "on failure Windows is restarted in order before the board resets (restart timeout " +
               SecondsText(plan.restartSeconds) + ")";
    return text + "on failure the board resets";
}

std::string CommandArguments(const std::string &command) {
    size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end;
    if (command[begin] == '"') {
        end = command.find('"', begin + 1);
        // Past the closing quote, so blanks inside the quotes do not split the program; an
        // unclosed quote takes the whole rest and leaves no arguments.
        end = end == std::string::npos ? command.size() : end + 1;
    } else {
        end = command.find_first_of(" \t", begin);
        if (end == std::string::npos) end = command.size();
    }
    const size_t rest = command.find_first_not_of(" \t", end);
    return rest == std::string::npos ? std::string() : command.substr(rest);
}

}  // namespace cli
