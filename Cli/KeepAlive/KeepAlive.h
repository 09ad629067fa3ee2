// The keep-alive: claims the machine, arms the watchdog, and rewrites the
// counter every interval until asked to stop.
#pragma once

#include "KeepAlivePlan.h"

namespace cli {

int RunKeepAlive(const KeepAlivePlan &plan);
int RunKeepAliveStop();

}  // namespace cli
