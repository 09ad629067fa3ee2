// A keep-alive's run in this process: it claims the machine, arms the
// watchdog and runs the core's rounds on the library and the system clock
// until asked to stop, then leaves the board as the options say.
#pragma once

#include <functional>

#include "KeepAlive/Core/KeepAliveEvents.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

struct KeepAliveHost {
    bool service = false;
    // Where events go besides the console or --log: the service's event log.
    KeepAliveEventSink *extraSink = nullptr;
    // Called once the run takes stops, before the first round: the service
    // reports itself running. A console run is armed by then; the service
    // may still be waiting for the board.
    std::function<void()> onRunning;
};

// The process's exit status.
int RunKeepAlive(const KeepAlivePlan &plan, const KeepAliveHost &host = KeepAliveHost());

}  // namespace cli
