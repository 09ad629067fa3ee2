/*
 * Turns an absolute due time on the GetTickCount64 scale into a timeout for a wait on the stop
 * events. When the wait itself fails, the time is slept instead and counts as due, so that rounds
 * go on at their pace. The error stays until TakeWaitError hands it over.
 */
#include "KeepAlive/Run/SystemClock.h"

#include <windows.h>

namespace cli {

unsigned long long SystemClock::NowMs() { return GetTickCount64(); }

bool SystemClock::WaitUntil(unsigned long long dueMs) {
    const unsigned long long now = GetTickCount64();
    // A time already due still looks at the stop events first.
    const DWORD waitMs = dueMs > now ? static_cast<DWORD>(dueMs - now) : 0;
    const DWORD woken = WaitForMultipleObjects(m_stop.count, m_stop.events, FALSE, waitMs);
    if (woken == WAIT_FAILED) SleepAfterFailedWait(waitMs);
    return woken == WAIT_TIMEOUT || woken == WAIT_FAILED;
}

void SystemClock::SleepAfterFailedWait(unsigned long waitMs) {
    m_waitError = GetLastError();
    // Zero stands for no failed wait, so a failure without a code gets one.
    if (!m_waitError) m_waitError = ERROR_INVALID_HANDLE;
    Sleep(waitMs);
}

unsigned long SystemClock::TakeWaitError() {
    const unsigned long error = m_waitError;
    m_waitError = 0;
    return error;
}

Clock::Woken SystemClock::WaitForRound(unsigned long long dueMs) {
    // Without a request event, or a free slot for it, only a stop ends the wait early.
    if (!m_requestEvent || m_stop.count >= MAXIMUM_WAIT_OBJECTS)
        return WaitUntil(dueMs) ? Woken::Due : Woken::Stop;
    HANDLE events[MAXIMUM_WAIT_OBJECTS];
    for (unsigned long i = 0; i < m_stop.count; ++i) events[i] = m_stop.events[i];
    events[m_stop.count] = m_requestEvent;  // last: a stop wins over a request
    const unsigned long long now = GetTickCount64();
    const DWORD waitMs = dueMs > now ? static_cast<DWORD>(dueMs - now) : 0;
    const DWORD woken = WaitForMultipleObjects(m_stop.count + 1, events, FALSE, waitMs);
    if (woken == WAIT_FAILED) SleepAfterFailedWait(waitMs);
    if (woken == WAIT_TIMEOUT || woken == WAIT_FAILED) return Woken::Due;
    // The lowest signalled index comes back: with two stop events, 0 and 1 are stops and 2 is the
    // request.
    return woken == WAIT_OBJECT_0 + m_stop.count ? Woken::Request : Woken::Stop;
}

void SystemClock::Pause(unsigned long long ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace cli
