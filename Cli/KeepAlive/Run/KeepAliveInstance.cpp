#include "KeepAlive/Run/KeepAliveInstance.h"

#include <windows.h>

#include <string.h>

#include <string>

#include "KeepAlive/Run/NamedObjectSecurity.h"
#include "Tarrow_WDT.h"

namespace cli {

namespace {

const wchar_t kGlobal[] = L"Global\\";
const wchar_t kLocal[] = L"Local\\";
const wchar_t kMutexName[] = L"Tarrow_WDT_Cli.KeepAlive";
const wchar_t kStopEventName[] = L"Tarrow_WDT_Cli.KeepAlive.Stop";
const wchar_t kOwnerName[] = L"Tarrow_WDT_Cli.KeepAlive.Owner";

std::wstring Name(const wchar_t *prefix, const wchar_t *name) { return std::wstring(prefix) + name; }

}  // namespace

KeepAliveInstance::KeepAliveInstance()
    : m_mutex(nullptr), m_stopEvent(nullptr), m_ownerMapping(nullptr), m_ownerView(nullptr),
      m_owned(false) {}

KeepAliveInstance::~KeepAliveInstance() {
    if (m_ownerView) {
        // The record says "none" before the mutex goes, so no newcomer reads a
        // stale one; how the last write went stays for a `keepalive stop`
        // that holds the record open.
        static_cast<KeepAliveOwner *>(m_ownerView)->processId = 0;
        UnmapViewOfFile(m_ownerView);
    }
    if (m_ownerMapping) CloseHandle(m_ownerMapping);
    if (m_stopEvent) CloseHandle(m_stopEvent);
    if (m_owned) ReleaseMutex(m_mutex);
    if (m_mutex) CloseHandle(m_mutex);
}

ClaimResult KeepAliveInstance::Claim(const KeepAliveOwner &self, KeepAliveOwner &running) {
    running = KeepAliveOwner();
    NamedObjectSecurity security;

    const wchar_t *prefix = kGlobal;
    m_mutex = CreateMutexW(security.Attributes(), FALSE, Name(prefix, kMutexName).c_str());
    if (!m_mutex && GetLastError() != ERROR_ACCESS_DENIED) {
        prefix = kLocal;
        m_mutex = CreateMutexW(security.Attributes(), FALSE, Name(prefix, kMutexName).c_str());
    }
    if (!m_mutex) {
        // Denied: the mutex exists and belongs to a keep-alive of another account.
        if (GetLastError() != ERROR_ACCESS_DENIED) return ClaimResult::Failed;
        ReadKeepAliveOwner(running);
        return ClaimResult::AlreadyRunning;
    }

    // Abandoned means the last keep-alive died without stopping: the machine is free.
    const DWORD wait = WaitForSingleObject(m_mutex, 0);
    if (wait == WAIT_TIMEOUT) {
        ReadKeepAliveOwner(running);
        return ClaimResult::AlreadyRunning;
    }
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return ClaimResult::Failed;
    m_owned = true;

    m_stopEvent = CreateEventW(security.Attributes(), TRUE, FALSE, Name(prefix, kStopEventName).c_str());
    if (!m_stopEvent) return ClaimResult::Failed;
    ResetEvent(m_stopEvent);  // a request left for an earlier keep-alive is not meant for this one

    // The record only improves messages: without it everything still works.
    // A global mapping needs a privilege that plain accounts lack.
    m_ownerMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                                        sizeof(KeepAliveOwner), Name(kGlobal, kOwnerName).c_str());
    if (!m_ownerMapping)
        m_ownerMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE,
                                            0, sizeof(KeepAliveOwner), Name(kLocal, kOwnerName).c_str());
    if (m_ownerMapping) {
        m_ownerView = MapViewOfFile(m_ownerMapping, FILE_MAP_WRITE, 0, 0, sizeof(KeepAliveOwner));
        if (m_ownerView) memcpy(m_ownerView, &self, sizeof self);
    }
    return ClaimResult::Claimed;
}

void KeepAliveInstance::Update(const KeepAliveOwner &self) {
    if (m_ownerView) memcpy(m_ownerView, &self, sizeof self);
}

bool ReadKeepAliveOwner(KeepAliveOwner &owner) {
    owner = KeepAliveOwner();
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, Name(kGlobal, kOwnerName).c_str());
    if (!mapping) mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, Name(kLocal, kOwnerName).c_str());
    if (!mapping) return false;
    const void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(KeepAliveOwner));
    if (view) {
        memcpy(&owner, view, sizeof owner);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return owner.processId != 0;
}

namespace {

// The record held open, so that it outlives the keep-alive long enough to
// say how its last write went.
class HeldRecord {
public:
    HeldRecord() : m_mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, Name(kGlobal, kOwnerName).c_str())), m_view(nullptr) {
        if (!m_mapping) m_mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, Name(kLocal, kOwnerName).c_str());
        if (m_mapping) m_view = MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, sizeof(KeepAliveOwner));
    }
    ~HeldRecord() {
        if (m_view) UnmapViewOfFile(m_view);
        if (m_mapping) CloseHandle(m_mapping);
    }
    HeldRecord(const HeldRecord &) = delete;
    HeldRecord &operator=(const HeldRecord &) = delete;
    bool Read(KeepAliveOwner &owner) const {
        if (!m_view) return false;
        memcpy(&owner, m_view, sizeof owner);
        return true;
    }

private:
    HANDLE m_mapping;
    const void *m_view;
};

}  // namespace

StopResult StopKeepAlive(unsigned long waitMilliseconds, KeepAliveOwner &owner) {
    const HeldRecord record;
    const wchar_t *prefix = kGlobal;
    HANDLE stopEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, Name(prefix, kStopEventName).c_str());
    bool denied = !stopEvent && GetLastError() == ERROR_ACCESS_DENIED;
    if (!stopEvent) {
        prefix = kLocal;
        stopEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, Name(prefix, kStopEventName).c_str());
        denied = denied || (!stopEvent && GetLastError() == ERROR_ACCESS_DENIED);
    }
    ReadKeepAliveOwner(owner);
    if (!stopEvent) return denied ? StopResult::AccessDenied : StopResult::NotRunning;

    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Name(prefix, kMutexName).c_str());
    SetEvent(stopEvent);
    CloseHandle(stopEvent);
    if (!mutex) return StopResult::Requested;

    // The keep-alive holds the mutex until its clean stop is complete.
    const DWORD wait = WaitForSingleObject(mutex, waitMilliseconds);
    const bool ended = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (ended) ReleaseMutex(mutex);
    CloseHandle(mutex);
    if (!ended) return StopResult::StillRunning;
    KeepAliveOwner last = {};
    if (record.Read(last) && last.left && last.leftResult != WDT_SUCCESS) {
        owner.left = true;
        owner.leftResult = last.leftResult;
        return StopResult::NotLeftAsPlanned;
    }
    return StopResult::Stopped;
}

}  // namespace cli
