// service install, uninstall and stop: register and start the keep-alive as
// a Windows service, stop and remove it, or stop it and say whether its last
// write was made.
#pragma once

#include <string>
#include <vector>

namespace cli {

// `options` are the keep-alive options as typed, already checked; they are
// stored in the service's command line as they were given.
int RunServiceInstall(const std::vector<std::string> &options);
int RunServiceUninstall();
// Status 0 once stopped cleanly, or when it is not installed.
int RunServiceStop();

}  // namespace cli
