#include "KeepAlive/Run/SystemClock.h"

#include <windows.h>

namespace cli {

unsigned long long SystemClock::NowMs() { return GetTickCount64(); }

bool SystemClock::WaitUntil(unsigned long long dueMs) {
    const unsigned long long now = GetTickCount64();
    // A time already due still looks at the stop events first.
    const DWORD waitMs = dueMs > now ? static_cast<DWORD>(dueMs - now) : 0;
    return WaitForMultipleObjects(m_stop.count, m_stop.events, FALSE, waitMs) == WAIT_TIMEOUT;
}

void SystemClock::Pause(unsigned long long ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace cli
