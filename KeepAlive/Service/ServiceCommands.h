// service install, uninstall and stop: register and start the keep-alive as
// a Windows service, stop and remove it, or stop it and say whether its last
// write was made; service check: whether install would take the options.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// `plan` read from options that passed the command line's checks. Exit 2 when
// a folder of its files (ServiceFiles) is one users can change, with the
// first such folder said.
int RunServiceCheck(const KeepAlivePlan &plan);
// `options` are the keep-alive options as typed, read as `plan`; checked as
// service check does, they are stored in the service's command line as they
// were given.
int RunServiceInstall(const std::vector<std::string> &options, const KeepAlivePlan &plan);
int RunServiceUninstall();
// Status 0 once stopped cleanly, or when it is not installed.
int RunServiceStop();

}  // namespace cli
