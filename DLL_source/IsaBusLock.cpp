#include "IsaBusLock.h"

#include <windows.h>

namespace {

const wchar_t kGlobalName[] = L"Global\\Access_ISABUS.HTP.Method";
const wchar_t kSessionName[] = L"Local\\Access_ISABUS.HTP.Method";
const DWORD kWaitMilliseconds = 1000;

HANDLE g_mutex;  // opened once, kept for the life of the process

HANDLE OpenBusMutex() {
    // Created by a service, the global mutex may grant others no more than
    // SYNCHRONIZE, which is all that waiting and releasing need.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kGlobalName);
    if (!mutex) mutex = OpenMutexW(SYNCHRONIZE, FALSE, kGlobalName);
    if (!mutex) mutex = CreateMutexW(nullptr, FALSE, kSessionName);
    return mutex;
}

HANDLE BusMutex() {
    if (g_mutex) return g_mutex;
    HANDLE mutex = OpenBusMutex();
    if (!mutex) return nullptr;
    // Two threads may race here; the loser closes its duplicate handle.
    if (InterlockedCompareExchangePointer(&g_mutex, mutex, nullptr) != nullptr) CloseHandle(mutex);
    return g_mutex;
}

}  // namespace

IsaBusLock::IsaBusLock() : m_owned(nullptr) {
    HANDLE mutex = BusMutex();
    if (!mutex) return;
    DWORD wait = WaitForSingleObject(mutex, kWaitMilliseconds);
    // An abandoned mutex is ours now: its holder died, perhaps mid-sequence.
    // On a time-out the sequence runs unlocked, as it would without the lock.
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) m_owned = mutex;
}

IsaBusLock::~IsaBusLock() {
    if (m_owned) ReleaseMutex(static_cast<HANDLE>(m_owned));
}
