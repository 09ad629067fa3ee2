// A check command exits 0 within its time-out. It runs without a window or
// a shell of its own, its output discarded, and is ended with all its
// children when the time-out passes or the keep-alive stops.
#pragma once

#include <string>

#include "KeepAlive/Checks/HealthCheck.h"
#include "KeepAlive/Checks/StopSignal.h"

namespace cli {

class CommandCheck : public HealthCheck {
public:
    CommandCheck(const std::string &command, unsigned timeoutSeconds, const StopSignal &stop);
    CheckResult Run() override;
    CheckName Name() const override { return {"command", m_command}; }

private:
    std::string m_command;
    unsigned m_timeoutSeconds;
    StopSignal m_stop;
};

}  // namespace cli
