// One keep-alive per machine: a named mutex held while it runs, a named
// event that asks it to stop, and a small shared owner page saying who it is;
// and a request page, with its lock and an event that wakes the keep-alive,
// on which administrators pause and resume it.
// Global names first, so that sessions and services see each other; Local
// names when the global namespace is not available.
//
// A program without administrator rights may make these names first, to
// stop or block a keep-alive later. So a keep-alive uses only objects it
// made itself, under the first of a few numbered sets of names that is free,
// and others trust only objects that administrators own and alone may change.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Core/Maintenance.h"

namespace cli {

enum class ClaimResult {
    Claimed,
    AlreadyRunning,  // a keep-alive made by administrators runs
    HeldByOthers,    // every set of names is held by programs without administrator rights
    Failed,
};
enum class StopResult {
    NotRunning,
    Stopped,
    NotLeftAsPlanned,  // it ended, but its last write failed: `owner.leftResult`
    StillRunning,
    Requested,
    AccessDenied,
};

// Maps `bytes` of the owner page for writing; null with the thread's last
// error set when it cannot. A seam, so a test can make it fail.
using OwnerPageMapper = void *(*)(void *mapping, unsigned long bytes);

class KeepAliveInstance : public OwnerPage, public MaintenanceInbox {
public:
    // `mapPage` null: MapViewOfFile.
    explicit KeepAliveInstance(OwnerPageMapper mapPage = nullptr);
    ~KeepAliveInstance() override;  // gives the machine back
    KeepAliveInstance(const KeepAliveInstance &) = delete;
    KeepAliveInstance &operator=(const KeepAliveInstance &) = delete;

    // On AlreadyRunning, `running` describes the other keep-alive as far as known.
    // Failed leaves nothing claimed; FailureText() says why. An owner page
    // that cannot be mapped fails the claim: `status` and `keepalive stop`
    // would not see the keep-alive.
    ClaimResult Claim(const KeepAliveOwner &self, KeepAliveOwner &running);
    const std::string &FailureText() const { return m_failure; }
    void *StopEvent() const { return m_stopEvent; }  // manual-reset; valid once claimed, else null
    // Replaces the owner page, so that `status` sees the current health.
    void Update(const KeepAliveOwner &self) override;
    // Set (auto-reset) when a request was written; valid once claimed, else null.
    void *RequestEvent() const { return m_requestEvent; }
    // The request page's newest request, once each; never waits for a writer.
    bool Take(MaintenanceRequest &request, unsigned long &sequence) override;

private:
    // The request page, its lock and its event, made here in the set of
    // names `set` (control objects under `prefix`): false when another
    // program made any of them first.
    bool MakeRequestObjects(const wchar_t *prefix, unsigned set, void *attributes);
    void CloseRequestObjects();

    // Closes the objects of a set that was not claimed after all.
    void GiveBack();

    OwnerPageMapper m_mapPage;
    std::string m_failure;
    void *m_mutex;
    void *m_stopEvent;
    void *m_ownerMapping;
    void *m_ownerView;
    void *m_requestMapping = nullptr;
    void *m_requestView = nullptr;
    void *m_requestLock = nullptr;
    void *m_requestEvent = nullptr;
    unsigned long m_requestsSeen = 0;
    unsigned long long m_created;  // this process's creation time, for the owner page
    bool m_owned;
};

// The running keep-alive's owner page, as its administrators made it; false when
// there is none. A page whose process ended (a crash) counts as none.
bool ReadKeepAliveOwner(KeepAliveOwner &owner);

// How long whoever stops a keep-alive waits for it to end: its last write,
// on a bus another program may hold. A running check command ends at once.
const unsigned long kStopWaitMs = 20000;

// Signals the running keep-alive and waits up to `waitMilliseconds` for it to end.
StopResult StopKeepAlive(unsigned long waitMilliseconds, KeepAliveOwner &owner);

enum class RequestResult {
    NotRunning,
    AccessDenied,  // only administrators may write the request page
    Taken,         // `after` shows what the keep-alive does now
    Refused,       // `after.requestRefused` says why
    NotAnswered,   // written, but the keep-alive did not take it in time: it takes it when its round ends
};

// How long whoever asks waits for the keep-alive to take a request: it does
// at once, unless its round is busy with a check.
const unsigned long kRequestWaitMs = 20000;

// Writes `request` on the running keep-alive's request page, wakes it, and
// waits up to `waitMilliseconds` for its answer on the owner page. `before`:
// the owner page as it was before; `after`: with the answer.
RequestResult AskKeepAlive(const MaintenanceRequest &request, unsigned long waitMilliseconds, KeepAliveOwner &before,
                           KeepAliveOwner &after);

}  // namespace cli
