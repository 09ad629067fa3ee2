// One keep-alive per machine: a named mutex held while it runs, a named
// event that asks it to stop, and a small shared owner page saying who it is.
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

class KeepAliveInstance : public OwnerPage {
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

private:
    // Closes the objects of a set that was not claimed after all.
    void GiveBack();

    OwnerPageMapper m_mapPage;
    std::string m_failure;
    void *m_mutex;
    void *m_stopEvent;
    void *m_ownerMapping;
    void *m_ownerView;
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

}  // namespace cli
