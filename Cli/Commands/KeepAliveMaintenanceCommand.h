// keepalive pause and keepalive resume: an administrator tells the running
// keep-alive, console or service, to feed whatever the checks say for a while,
// or to act on them again.
#pragma once

#include "KeepAlive/Core/Maintenance.h"

namespace cli {

// Hands `request` (checked already) to the running keep-alive and says what it does now.
int RunKeepAliveMaintenance(const MaintenanceRequest &request);

}  // namespace cli
