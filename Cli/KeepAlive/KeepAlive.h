// The keep-alive: claims the machine, arms the watchdog, and rewrites the
// counter every interval while the health checks pass, until asked to stop.
#pragma once

#include <string>

#include "KeepAlivePlan.h"

namespace cli {

// Where a run's events go besides the console or --log file: the service adds the event log.
enum class KeepAliveEvent { Started, CheckFailing, ChecksPassing, RefreshFailed, PlanChanged, Stopped };

class KeepAliveEventSink {
public:
    virtual ~KeepAliveEventSink() = default;
    virtual void Report(KeepAliveEvent event, const std::string &line) = 0;
};

struct KeepAliveHost {
    bool service = false;
    KeepAliveEventSink *extraSink = nullptr;
};

int RunKeepAlive(const KeepAlivePlan &plan, const KeepAliveHost &host = KeepAliveHost());
int RunKeepAliveStop();

// Thread-safe; for the service's control handler. A clean stop, exactly like `keepalive stop`.
void RequestKeepAliveStop();

// Thread-safe; for pre-shutdown. Stops the run, which leaves --shutdown-timeout on the board
// (counter 0 when it is 0, the default; else T2 in the keep-alive's unit rules) instead of
// what --disable-on-exit says.
void RequestKeepAliveShutdown();

}  // namespace cli
