#include "IsaBusLock.h"

#include <windows.h>

#include <sddl.h>

namespace {

const wchar_t kGlobalName[] = L"Global\\Access_ISABUS.HTP.Method";
const wchar_t kSessionName[] = L"Local\\Access_ISABUS.HTP.Method";
const DWORD kWaitMilliseconds = 1000;

// Everyone may wait on and release the mutex; LocalSystem and Administrators
// get full access. Whichever program creates it first, a service or an
// unelevated tool, every other program can then share the one lock.
const wchar_t kBusMutexAccess[] =
    L"D:(A;;0x00100001;;;WD)"   // SYNCHRONIZE | MUTEX_MODIFY_STATE: Everyone
    L"(A;;0x001F0001;;;SY)"     // MUTEX_ALL_ACCESS: LocalSystem
    L"(A;;0x001F0001;;;BA)";    // MUTEX_ALL_ACCESS: Administrators

HANDLE g_mutex;  // opened at first use, closed when the library is unloaded

HANDLE CreateBusMutex(const wchar_t *name) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kBusMutexAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    HANDLE mutex = CreateMutexW(&attributes, FALSE, name);
    LocalFree(descriptor);
    return mutex;
}

HANDLE OpenBusMutex() {
    // Created first by another program with a narrower list, the global
    // mutex may grant us no more than SYNCHRONIZE, which is all that waiting
    // and releasing need.
    HANDLE mutex = CreateBusMutex(kGlobalName);
    if (!mutex) mutex = OpenMutexW(SYNCHRONIZE, FALSE, kGlobalName);
    if (!mutex) mutex = CreateBusMutex(kSessionName);
    return mutex;
}

}  // namespace

// Its users keep one thread at a time here (the library: LibraryLock), so
// one thread opens the mutex.
IsaBusLock::IsaBusLock() : m_owned(nullptr) {
    if (!g_mutex) g_mutex = OpenBusMutex();
    if (!g_mutex) return;
    DWORD wait = WaitForSingleObject(g_mutex, kWaitMilliseconds);
    // An abandoned mutex is ours now: its holder died, perhaps mid-sequence.
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) m_owned = g_mutex;
}

IsaBusLock::~IsaBusLock() {
    if (m_owned) ReleaseMutex(static_cast<HANDLE>(m_owned));
}

void CloseBusMutex() {
    if (g_mutex) CloseHandle(g_mutex);
    g_mutex = nullptr;
}
