// The clock seam on the system: the tick count, and a wait that the
// keep-alive's stop events end.
#pragma once

#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

class SystemClock : public Clock {
public:
    explicit SystemClock(const StopSignal &stop) : m_stop(stop) {}
    unsigned long long NowMs() override;
    bool WaitUntil(unsigned long long dueMs) override;
    void Pause(unsigned long long ms) override;

private:
    StopSignal m_stop;
};

}  // namespace cli
