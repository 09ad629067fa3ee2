// A check command exits 0 within its time-out. It runs without a window or
// a shell of its own, its output discarded, and is ended with all its
// children when the time-out passes or the keep-alive stops. Finding and
// loading its program counts in the time-out too: a program on a share
// that hangs fails the check, and is left to end on its own.
#pragma once

#include <memory>
#include <string>

#include "KeepAlive/Checks/BoundedCall.h"

#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Health/StopSignal.h"

namespace cli {

class CommandCheck : public HealthCheck {
public:
    // `judged`: it runs with more rights than its users (the service, or an
    // administrator's console), so it starts only while nothing it runs
    // lies where they can change it (CommandTrust.h).
    CommandCheck(const std::string &command, unsigned timeoutSeconds, const StopSignal &stop, bool judged = false);
    CheckResult Run() override;
    CheckName Name() const override { return {kCheckKinds[kCommandKind].metricsKind, m_command}; }

    struct Launch;

private:
    std::string m_command;
    unsigned m_timeoutSeconds;
    StopSignal m_stop;
    bool m_judged;
    BoundedCall m_launching;
    std::shared_ptr<Launch> m_launch;  // where the launch under way puts its process
};

}  // namespace cli
