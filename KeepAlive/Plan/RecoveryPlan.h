// What a plan does about a failing check before the board resets: the
// repair it tries (--restart-app, --repair-command), how often and when, and
// the orderly restart of Windows that comes after. The limits its options
// are held to, and what they add up to.
#pragma once

#include <string>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

const unsigned kRepairMaximumLimit = 10;  // attempts per failure
const unsigned kDefaultRepairTimeoutSeconds = 60;
// --restart-app: how long its program's processes are given to end, and
// then to be found and started (a path on a share may hang).
const unsigned kRestartAppEndWaitSeconds = 5;
const unsigned kRestartAppStartSeconds = 10;
// The longest a failure may be fed by repairs: N x (R + G) + D.
const unsigned long long kLongestFedFailureLimitSeconds = 24ull * 3600;
// --restart-timeout, unless given: what the board counts while Windows restarts.
const unsigned kDefaultRestartTimeoutSeconds = 600;

bool HasRepair(const KeepAlivePlan &plan);

// One attempt at its longest, R: --restart-app's ends and start, then
// --repair-command at its time-out. An attempt not over by then has failed.
unsigned long long RepairAttemptSeconds(const KeepAlivePlan &plan);

// N x (R + G) + D: the longest the repairs keep a failing machine fed.
unsigned long long LongestFedFailureSeconds(const KeepAlivePlan &plan);

// What one attempt runs, as status and the events name it:
// "restart-app C:\HMI\hmi.exe", "repair-command "C:\fix.cmd"", or both
// joined by ", then ".
std::string RepairDescription(const KeepAlivePlan &plan);

// For the start line and `service check`: the repairs and the remedy after
// them; empty for a plan with neither a repair nor a restart to describe.
std::string RecoveryDescription(const KeepAlivePlan &plan);

// What follows a command's program: its arguments as typed ("" for none).
std::string CommandArguments(const std::string &command);

}  // namespace cli
