#include "KeepAlive/Published/KeepAliveInstance.h"

#include <windows.h>

#include <string.h>

#include <string>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Published/NamedObjectSecurity.h"
#include "Tarrow_WDT.h"

namespace cli {

namespace {

const wchar_t kGlobal[] = L"Global\\";
const wchar_t kLocal[] = L"Local\\";
const wchar_t kMutexName[] = L"Tarrow_WDT_Cli.KeepAlive";
const wchar_t kStopEventName[] = L"Tarrow_WDT_Cli.KeepAlive.Stop";
const wchar_t kOwnerName[] = L"Tarrow_WDT_Cli.KeepAlive.Owner";
const wchar_t kRequestName[] = L"Tarrow_WDT_Cli.KeepAlive.Request";
const wchar_t kRequestLockName[] = L"Tarrow_WDT_Cli.KeepAlive.Request.Lock";
const wchar_t kRequestEventName[] = L"Tarrow_WDT_Cli.KeepAlive.Request.Written";
const wchar_t *const kPrefixes[] = {kGlobal, kLocal};

// Sets of names: the plain ones, then ".1", ".2", ... for when a program
// without rights holds the earlier ones.
const unsigned kNameSets = 8;

std::wstring Name(const wchar_t *prefix, const wchar_t *name, unsigned set) {
    return std::wstring(prefix) + name + (set ? L"." + std::to_wstring(set) : std::wstring());
}

// When `process` was created, as FILETIME; 0 when it cannot be told.
unsigned long long CreationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The record's maker still runs. A record outlives a crashed keep-alive while
// anyone holds it open (any user may open it to read), and its process id
// may by then be another process's.
bool MakerRuns(const KeepAliveOwner &owner) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner.processId);
    if (!process) {
        // A running process that this caller may not look at: a service seen
        // from a plain account. One that ended gives ERROR_INVALID_PARAMETER.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A handle may still reach a process that has ended.
    DWORD exitCode = 0;
    const bool runs = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
                      CreationTime(process) == owner.processCreated;
    CloseHandle(process);
    return runs;
}

// A record that administrators made, of a process that still runs.
bool ReadTrustedRecord(const wchar_t *prefix, unsigned set, KeepAliveOwner &owner) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | READ_CONTROL, FALSE, Name(prefix, kOwnerName, set).c_str());
    if (!mapping) return false;
    bool found = false;
    if (MadeByAdministrators(mapping)) {
        const void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(KeepAliveOwner));
        if (view) {
            memcpy(&owner, view, sizeof owner);
            UnmapViewOfFile(view);
            found = owner.processId != 0 && MakerRuns(owner);
        }
    }
    CloseHandle(mapping);
    return found;
}

// Where the running keep-alive's objects are: false when none runs.
bool FindRunning(const wchar_t *&prefix, unsigned &set, KeepAliveOwner &owner) {
    for (const wchar_t *candidate : kPrefixes)
        for (unsigned n = 0; n < kNameSets; ++n)
            if (ReadTrustedRecord(candidate, n, owner)) {
                prefix = candidate;
                set = n;
                return true;
            }
    owner = KeepAliveOwner();
    return false;
}

// The request page: administrators write it under its lock, raise the
// sequence last, and set the event. Only SYSTEM and administrators may open
// it at all; the keep-alive still checks what it reads.
struct RequestPage {
    unsigned long sequence;  // raised by each request; 0: none yet
    int kind;                // MaintenanceKind
    unsigned long long seconds;
    char reason[kLongestPauseReason + 1];  // may lack the terminator: read with OwnerText
};

// How long a writer waits for another writer's lock.
const DWORD kRequestLockWaitMs = 5000;
// How often whoever asked looks for the answer.
const DWORD kAnswerPollMs = 50;

// Made just now by this call, not opened: false (and closed) otherwise.
bool MadeHere(HANDLE &object) {
    if (object && GetLastError() != ERROR_ALREADY_EXISTS) return true;
    if (object) CloseHandle(object);
    object = nullptr;
    return false;
}

void *MapOwnerPage(void *mapping, unsigned long bytes) { return MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, bytes); }

}  // namespace

KeepAliveInstance::KeepAliveInstance(OwnerPageMapper mapPage)
    : m_mapPage(mapPage ? mapPage : MapOwnerPage),
      m_mutex(nullptr), m_stopEvent(nullptr), m_ownerMapping(nullptr), m_ownerView(nullptr), m_created(0),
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
    CloseRequestObjects();
    if (m_stopEvent) CloseHandle(m_stopEvent);
    if (m_owned) ReleaseMutex(m_mutex);
    if (m_mutex) CloseHandle(m_mutex);
}

ClaimResult KeepAliveInstance::Claim(const KeepAliveOwner &self, KeepAliveOwner &running) {
    running = KeepAliveOwner();
    const wchar_t *prefix = kGlobal;
    unsigned set = 0;
    if (FindRunning(prefix, set, running)) return ClaimResult::AlreadyRunning;

    NamedObjectSecurity control(NamedObjectSecurity::Control), record(NamedObjectSecurity::Record);
    for (const wchar_t *candidate : kPrefixes) {
        for (unsigned n = 0; n < kNameSets; ++n) {
            // Only a mutex made here is ours: one that exists belongs to a
            // keep-alive that is still starting, or to a program without rights.
            m_mutex = CreateMutexW(control.Attributes(), TRUE, Name(candidate, kMutexName, n).c_str());
            const DWORD made = GetLastError();
            if (!m_mutex && made != ERROR_ACCESS_DENIED) break;  // no such namespace here: try the next
            if (!MadeHere(m_mutex)) continue;
            m_owned = true;
            m_stopEvent = CreateEventW(control.Attributes(), TRUE, FALSE, Name(candidate, kStopEventName, n).c_str());
            const bool eventMade = MadeHere(m_stopEvent);
            // A global record needs a privilege that plain accounts lack: then a local one.
            m_ownerMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, record.Attributes(), PAGE_READWRITE, 0,
                                                sizeof(KeepAliveOwner), Name(kGlobal, kOwnerName, n).c_str());
            if (!m_ownerMapping && GetLastError() != ERROR_ACCESS_DENIED)
                m_ownerMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, record.Attributes(), PAGE_READWRITE, 0,
                                                    sizeof(KeepAliveOwner), Name(kLocal, kOwnerName, n).c_str());
            if (eventMade && MadeHere(m_ownerMapping) && MakeRequestObjects(candidate, n, control.Attributes())) {
                m_ownerView = m_mapPage(m_ownerMapping, sizeof(KeepAliveOwner));
                if (!m_ownerView) {
                    m_failure = OwnerPageUnmappedText(GetLastError());
                    GiveBack();
                    return ClaimResult::Failed;
                }
                m_created = CreationTime(GetCurrentProcess());
                Update(self);
                return ClaimResult::Claimed;
            }
            // Another program made this set's event, record or request objects first: not ours to use.
            GiveBack();
        }
    }
    // One that is just starting may have made its record meanwhile.
    if (FindRunning(prefix, set, running)) return ClaimResult::AlreadyRunning;
    return ClaimResult::HeldByOthers;
}

bool KeepAliveInstance::MakeRequestObjects(const wchar_t *prefix, unsigned set, void *attributes) {
    SECURITY_ATTRIBUTES *const security = static_cast<SECURITY_ATTRIBUTES *>(attributes);
    m_requestLock = CreateMutexW(security, FALSE, Name(prefix, kRequestLockName, set).c_str());
    if (!MadeHere(m_requestLock)) return false;
    m_requestEvent = CreateEventW(security, FALSE, FALSE, Name(prefix, kRequestEventName, set).c_str());
    if (!MadeHere(m_requestEvent)) return false;
    // As the owner page: global where this process may make one, else local.
    m_requestMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0, sizeof(RequestPage),
                                          Name(kGlobal, kRequestName, set).c_str());
    if (!m_requestMapping && GetLastError() != ERROR_ACCESS_DENIED)
        m_requestMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0, sizeof(RequestPage),
                                              Name(kLocal, kRequestName, set).c_str());
    if (!MadeHere(m_requestMapping)) return false;
    m_requestView = MapViewOfFile(m_requestMapping, FILE_MAP_READ, 0, 0, sizeof(RequestPage));
    m_requestsSeen = 0;
    return m_requestView != nullptr;
}

void KeepAliveInstance::CloseRequestObjects() {
    if (m_requestView) UnmapViewOfFile(m_requestView);
    if (m_requestMapping) CloseHandle(m_requestMapping);
    if (m_requestLock) CloseHandle(m_requestLock);
    if (m_requestEvent) CloseHandle(m_requestEvent);
    m_requestView = m_requestMapping = m_requestLock = m_requestEvent = nullptr;
}

bool KeepAliveInstance::Take(MaintenanceRequest &request, unsigned long &sequence) {
    if (!m_requestView) return false;
    // A writer that holds the lock sets the event once done; one that died
    // holding it leaves what it wrote, which is checked like anything else.
    const DWORD locked = WaitForSingleObject(m_requestLock, 0);
    if (locked != WAIT_OBJECT_0 && locked != WAIT_ABANDONED) return false;
    RequestPage page;
    memcpy(&page, m_requestView, sizeof page);
    ReleaseMutex(m_requestLock);
    if (page.sequence == m_requestsSeen) return false;
    m_requestsSeen = page.sequence;
    sequence = page.sequence;
    request.kind = static_cast<MaintenanceKind>(page.kind);
    request.seconds = page.seconds;
    request.reason = OwnerText(page.reason);
    return true;
}

void KeepAliveInstance::GiveBack() {
    CloseRequestObjects();
    if (m_ownerMapping) CloseHandle(m_ownerMapping);
    m_ownerMapping = nullptr;
    if (m_stopEvent) CloseHandle(m_stopEvent);
    m_stopEvent = nullptr;
    ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
    m_mutex = nullptr;
    m_owned = false;
}

void KeepAliveInstance::Update(const KeepAliveOwner &self) {
    if (!m_ownerView) return;
    KeepAliveOwner record = self;
    record.processCreated = m_created;
    memcpy(m_ownerView, &record, sizeof record);
}

bool ReadKeepAliveOwner(KeepAliveOwner &owner) {
    const wchar_t *prefix = kGlobal;
    unsigned set = 0;
    return FindRunning(prefix, set, owner);
}

namespace {

// The record held open, so that it outlives the keep-alive long enough to
// say how its last write went.
class HeldRecord {
public:
    HeldRecord(const wchar_t *prefix, unsigned set)
        : m_mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, Name(prefix, kOwnerName, set).c_str())), m_view(nullptr) {
        if (!m_mapping) m_mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, Name(kLocal, kOwnerName, set).c_str());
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
    const wchar_t *prefix = kGlobal;
    unsigned set = 0;
    if (!FindRunning(prefix, set, owner)) return StopResult::NotRunning;
    const HeldRecord record(prefix, set);

    // The record may be local where the mutex and event are global.
    HANDLE stopEvent = nullptr;
    bool denied = false;
    for (const wchar_t *candidate : kPrefixes) {
        stopEvent = OpenEventW(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, Name(candidate, kStopEventName, set).c_str());
        denied = denied || (!stopEvent && GetLastError() == ERROR_ACCESS_DENIED);
        if (stopEvent) {
            prefix = candidate;
            break;
        }
    }
    if (!stopEvent) return denied ? StopResult::AccessDenied : StopResult::NotRunning;
    // Only the keep-alive's own event: one a program without rights made is not.
    if (!MadeByAdministrators(stopEvent)) {
        CloseHandle(stopEvent);
        return StopResult::NotRunning;
    }
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Name(prefix, kMutexName, set).c_str());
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

namespace {

// An object of the running keep-alive's set `set`, under either prefix: null,
// with `denied` set, when it is there but this caller may not open it.
template <typename Open>
HANDLE OpenEither(Open open, const wchar_t *name, unsigned set, bool &denied) {
    for (const wchar_t *prefix : kPrefixes) {
        HANDLE object = open(Name(prefix, name, set).c_str());
        if (object) return object;
        denied = denied || GetLastError() == ERROR_ACCESS_DENIED;
    }
    return nullptr;
}

// The three request objects of the running keep-alive, each one its
// administrators made.
class RequestObjects {
public:
    explicit RequestObjects(unsigned set) {
        m_mapping = OpenEither(
            [](const wchar_t *name) {
                return OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE | READ_CONTROL, FALSE, name);
            },
            kRequestName, set, m_denied);
        m_lock = OpenEither(
            [](const wchar_t *name) {
                return OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL, FALSE, name);
            },
            kRequestLockName, set, m_denied);
        m_event = OpenEither(
            [](const wchar_t *name) { return OpenEventW(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, name); },
            kRequestEventName, set, m_denied);
        m_trusted = m_mapping && m_lock && m_event && MadeByAdministrators(m_mapping) && MadeByAdministrators(m_lock) &&
                    MadeByAdministrators(m_event);
        if (m_trusted) m_view = MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(RequestPage));
    }
    ~RequestObjects() {
        if (m_view) UnmapViewOfFile(m_view);
        for (HANDLE object : {m_mapping, m_lock, m_event})
            if (object) CloseHandle(object);
    }
    RequestObjects(const RequestObjects &) = delete;
    RequestObjects &operator=(const RequestObjects &) = delete;

    bool Denied() const { return m_denied && !m_trusted; }
    bool Usable() const { return m_view != nullptr; }

    // Writes the request under the lock, then wakes the keep-alive: its
    // sequence number, 0 when the lock stayed held.
    unsigned long Write(const MaintenanceRequest &request) {
        const DWORD locked = WaitForSingleObject(m_lock, kRequestLockWaitMs);
        if (locked != WAIT_OBJECT_0 && locked != WAIT_ABANDONED) return 0;
        RequestPage *page = static_cast<RequestPage *>(m_view);
        page->kind = static_cast<int>(request.kind);
        page->seconds = request.seconds;
        SetOwnerText(page->reason, request.reason);
        unsigned long sequence = page->sequence + 1;
        if (sequence == 0) sequence = 1;  // 0 is the keep-alive's "none seen yet"
        page->sequence = sequence;
        ReleaseMutex(m_lock);
        SetEvent(m_event);
        return sequence;
    }

private:
    HANDLE m_mapping = nullptr;
    HANDLE m_lock = nullptr;
    HANDLE m_event = nullptr;
    void *m_view = nullptr;
    bool m_denied = false;
    bool m_trusted = false;
};

}  // namespace

RequestResult AskKeepAlive(const MaintenanceRequest &request, unsigned long waitMilliseconds, KeepAliveOwner &before,
                           KeepAliveOwner &after) {
    const wchar_t *prefix = kGlobal;
    unsigned set = 0;
    if (!FindRunning(prefix, set, before)) return RequestResult::NotRunning;
    after = before;
    const HeldRecord record(prefix, set);
    RequestObjects objects(set);
    if (objects.Denied()) return RequestResult::AccessDenied;
    if (!objects.Usable()) return RequestResult::NotRunning;
    const unsigned long sequence = objects.Write(request);
    if (!sequence) return RequestResult::NotAnswered;

    const ULONGLONG deadline = GetTickCount64() + waitMilliseconds;
    for (;;) {
        KeepAliveOwner now = {};
        // A later request answered means this one was taken before it.
        if (record.Read(now) && static_cast<long>(now.requestAnswered - sequence) >= 0) {
            after = now;
            const bool refused = now.requestAnswered == sequence && !OwnerText(now.requestRefused).empty();
            return refused ? RequestResult::Refused : RequestResult::Taken;
        }
        if (GetTickCount64() >= deadline) return RequestResult::NotAnswered;
        Sleep(kAnswerPollMs);
    }
}

}  // namespace cli
