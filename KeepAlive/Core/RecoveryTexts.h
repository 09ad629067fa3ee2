// What the keep-alive says about its repairs and its restarts of Windows:
// its events, what status shows as its step, the reasons its history keeps
// and the message Windows shows. Lines have no line break.
#pragma once

#include <string>

#include "KeepAlive/Core/RepairLadder.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// "attempt 1 of 2"
std::string AttemptText(unsigned attempt, unsigned maximum);
// "repair attempt 1 of 2: restart-app C:\HMI\hmi.exe; the watchdog is fed while it runs and for 30 s after"
std::string RepairStartedLine(const KeepAlivePlan &plan, unsigned attempt);
// "repaired: the checks pass again after attempt 1 of 2 (restart-app C:\HMI\hmi.exe)"
std::string RepairWorkedLine(const KeepAlivePlan &plan, unsigned attempt);
// Why an attempt did not help, as `ended` says: `why` is the repairer's
// for a failed one, `failure` the check still failing after the grace.
std::string AttemptFailedText(const KeepAlivePlan &plan, AttemptEnd ended, const std::string &why,
                              const std::string &failure);
// "repair attempt 1 of 2 failed (restart-app ...): WHY; trying again" or "; no attempt left"
std::string RepairFailedLine(const KeepAlivePlan &plan, unsigned attempt, const std::string &why);
// History reasons: "worked: attempt 1 of 2: restart-app ..." and "failed: attempt 1 of 2: restart-app ...: WHY".
std::string RepairWorkedReason(const KeepAlivePlan &plan, unsigned attempt);
std::string RepairFailedReason(const KeepAlivePlan &plan, unsigned attempt, const std::string &why);
// --on-failure reset: "repairs used up (2 attempts): the keep-alive stops feeding, and the board resets within 40 s".
std::string RepairsUsedUpLine(const KeepAlivePlan &plan, unsigned long long boardLeftMs);
// Why Windows is restarted: the failing check, and the attempts that did not help.
std::string RestartReason(const std::string &failure, unsigned attempts);
// What Windows shows and logs with the request.
std::string RestartMessage(const std::string &reason);
// "restarting Windows: REASON; the watchdog resets the machine if the restart takes longer than 600 s"
std::string RestartAskedLine(const KeepAlivePlan &plan, const std::string &reason);
// "Windows refused to restart (Windows error 120): the board resets within 40 s, as it would have"
std::string RestartRefusedLine(const std::string &why, unsigned long long boardLeftMs);
// The failing check as the health record keeps it after Windows refused.
std::string RestartRefusedFailure(const std::string &failure, const std::string &why);
// The last write left for the restart the keep-alive asked for.
std::string KeepAliveStoppedForRestartLine(const KeepAlivePlan &plan);

// What status shows as the keep-alive's step; empty while it only watches.
// `failure` is the reason of a restart under way.
std::string LadderStepText(const KeepAlivePlan &plan, const LadderMemory &memory, const std::string &restartReason);

}  // namespace cli
