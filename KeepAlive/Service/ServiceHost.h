// The process the service manager starts: its dispatcher, ServiceMain and
// control handler around the keep-alive's run.
#pragma once

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// Hands the process to the service manager until the service stops; returns
// the keep-alive's exit status. From a console it says that `service run`
// is not a console command and returns kExitFailure.
int RunServiceHost(const KeepAlivePlan &plan);

// The control handler the service manager calls (HandlerEx). Stop and
// pre-shutdown are reported as stop-pending and end the keep-alive's run: a
// stop as `keepalive stop` does, a pre-shutdown leaving --shutdown-timeout
// on the board. Declared here so that a test can send what Wine never
// delivers (pre-shutdown) to the very function the service manager calls.
unsigned long __stdcall ServiceControlHandler(unsigned long control, unsigned long eventType, void *eventData,
                                              void *context);

}  // namespace cli
