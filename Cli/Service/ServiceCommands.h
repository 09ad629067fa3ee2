// service install and service uninstall: register and start the keep-alive
// as a Windows service, and stop and remove it.
#pragma once

#include <string>
#include <vector>

namespace cli {

// `options` are the keep-alive options as typed, already checked; they are
// stored in the service's command line as they were given.
int RunServiceInstall(const std::vector<std::string> &options);
int RunServiceUninstall();

}  // namespace cli
