// What the service commands say: plain functions, one line each. Lines for
// standard output end in a line break; error texts get theirs from WriteError.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

// `command` is "service install", "service uninstall" or "service stop".
std::string NeedsAdministratorText(const std::string &command);
std::string ServiceRunFromConsoleText();
std::string NotFullPathText(const std::string &option, const std::string &path);
// A check command (given with `option`) whose program is not named by a full path.
std::string NotFullProgramPathText(const std::string &option, const std::string &command);
// --restart-app's program without a full path: the service searches no path for it.
std::string NotFullAppPathText(const std::string &command);
// A command the service runs (given with `option`) that it may not run, for `problem`.
std::string ServiceCommandRefusedText(const std::string &option, const std::string &command, const std::string &problem);
// The program of `command` is not found where the service would look, for
// `why`; an unquoted path with blanks gets the hint to quote it.
std::string ServiceProgramNotFoundText(const std::string &option, const std::string &command, const std::string &why);
// A check that names its program by image name alone, for `service install`
// and `service check`: a warning when any user's program of that name would
// pass it, the refusal when it could make the service act against the machine.
std::string NameAloneWarningText(const std::string &option, const std::string &name);
std::string NameAloneRefusedText(const std::string &option, const std::string &name);
// The same check stored by an earlier install, as the running service says it once.
std::string NameAloneStoredText(const std::string &option, const std::string &name, bool trips);
// All of them in one line, for `status` and `diagnose`; empty when none.
std::string NameAloneSummaryText(const std::vector<PlannedCheck> &checks);
// `namesHeld`: it runs without the keep-alive's names, so only the service
// manager can stop it.
std::string ServiceInstalledLine(bool replaced, bool namesHeld);
// Running, but the board could not be armed yet: `why`.
std::string ServiceWaitingLine(const std::string &why);
std::string ServiceRemovedLine();
std::string ServiceStoppedLine();
std::string ServiceNothingToStopLine();
std::string ServiceNotInstalledText();
// A service-manager call failed: `what` says what was being done.
std::string ServiceCallFailedText(const std::string &what, unsigned long error);
// The service stopped instead of running; `exitCode` is the keep-alive's.
std::string ServiceDidNotStartText(unsigned long exitCode);
// `uninstalling`: the service was to be removed, and is kept.
std::string ServiceDidNotStopText(unsigned long seconds, bool uninstalling);
// It stopped, but with the keep-alive's status `exitCode`: its last write may have failed.
std::string ServiceStoppedWithErrorText(unsigned long exitCode, bool uninstalling);
std::string ConsoleKeepAliveRunningText(unsigned long processId);
// ServiceMain could not register its control handler, so it cannot run.
std::string ServiceHandlerFailedText(unsigned long error);

}  // namespace cli
