// What the service commands say: plain functions, one line each. Lines for
// standard output end in a line break; error texts get theirs from WriteError.
#pragma once

#include <string>

namespace cli {

// `command` is "service install" or "service uninstall".
std::string NeedsAdministratorText(const std::string &command);
std::string ServiceRunFromConsoleText();
std::string NotFullPathText(const std::string &option, const std::string &path);
// A check command whose program is not named by a full path.
std::string NotFullProgramPathText(const std::string &command);
std::string ServiceInstalledLine(bool replaced);
// Running, but the board could not be armed yet: `why`.
std::string ServiceWaitingLine(const std::string &why);
std::string ServiceRemovedLine();
std::string ServiceNotInstalledText();
// A service-manager call failed: `what` says what was being done.
std::string ServiceCallFailedText(const std::string &what, unsigned long error);
// The service stopped instead of running; `exitCode` is the keep-alive's.
std::string ServiceDidNotStartText(unsigned long exitCode);
std::string ServiceDidNotStopText(unsigned long seconds);
// It stopped, but with the keep-alive's status `exitCode`: its last write may have failed.
std::string ServiceStoppedWithErrorText(unsigned long exitCode);
std::string ConsoleKeepAliveRunningText(unsigned long processId);
// ServiceMain could not register its control handler, so it cannot run.
std::string ServiceHandlerFailedText(unsigned long error);

}  // namespace cli
