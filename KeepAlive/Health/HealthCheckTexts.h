// How the health checks are named in the start line and why one fails, in
// short, one line each: the same words go to the console, the log, the
// event log and the `status` line.
#pragma once

#include <string>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// "process hmi.exe, heartbeat C:\app\alive within 60 s, ..."; "none" without checks.
std::string HealthChecksDescription(const KeepAlivePlan &plan);

std::string ProcessNotRunningText(const std::string &imageName);
std::string HeartbeatMissingText(const std::string &path);
std::string HeartbeatStaleText(const std::string &path, unsigned long long ageSeconds,
                               unsigned long long largestAgeSeconds);
// A path that hung: "heartbeat C:\app\alive did not answer within 0.5 s".
std::string HeartbeatNoAnswerText(const std::string &path, unsigned long long answerMs);
std::string HeartbeatUnreadText(const std::string &path, unsigned long error);
std::string CommandFailedText(const std::string &command, unsigned long exitCode);
std::string CommandTimedOutText(const std::string &command, unsigned timeoutSeconds);
// Its program was still being found or loaded (a path that hung) when the time-out passed.
std::string CommandNoAnswerText(const std::string &command, unsigned timeoutSeconds);
std::string CommandNotStartedText(const std::string &command, const std::string &why);
// It ended, but Windows would not tell its exit status.
std::string CommandExitUnreadText(const std::string &command, unsigned long error);
std::string MemoryLowText(unsigned long long freeMB, unsigned long long floorMB);
// What a program started for the user meets when the console has no user.
std::string NobodyAtConsoleText();
// "Windows error 2": a failure with nothing better to say than its code.
std::string WindowsErrorText(unsigned long error);
// The keep-alive's own wait on `what` failed: a fault of the check, never a
// stop. "command \"x\": the wait for it failed (Windows error 6)"
std::string WaitFailedText(const std::string &what, unsigned long error);

// The program a check command names: its first token, quoted or not. Empty
// when there is none.
std::string CommandProgram(const std::string &command);

}  // namespace cli
