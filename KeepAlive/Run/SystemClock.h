// The clock seam on the system: the tick count, and a wait that the
// keep-alive's stop events end; the wait for a round ends early on its
// request event too.
#pragma once

#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

class SystemClock : public Clock {
public:
    // `requestEvent`: the keep-alive's, or null.
    explicit SystemClock(const StopSignal &stop, void *requestEvent = nullptr)
        : m_stop(stop), m_requestEvent(requestEvent) {}
    unsigned long long NowMs() override;
    bool WaitUntil(unsigned long long dueMs) override;
    void Pause(unsigned long long ms) override;
    Woken WaitForRound(unsigned long long dueMs) override;
    unsigned long TakeWaitError() override;

private:
    // A failed wait: kept, and the time slept instead.
    void SleepAfterFailedWait(unsigned long waitMs);

    StopSignal m_stop;
    void *m_requestEvent;
    unsigned long m_waitError = 0;
};

}  // namespace cli
