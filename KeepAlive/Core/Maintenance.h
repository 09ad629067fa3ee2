// Two ways the keep-alive stops acting on failing checks while it goes on
// feeding: held, after a reset loop, and paused, for maintenance. A hung
// Windows is still reset, because nothing feeds then; what stops is the
// harsh remedy for a failing application. Plain rules, tested as tables.
#pragma once

#include <stddef.h>

#include <string>

#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "ToolBase/Texts/WallTime.h"

namespace cli {

// A pause ends by itself: one that is forgotten cannot leave a machine unprotected for long.
const unsigned long long kLongestPauseSeconds = 24 * 3600;
// In bytes; the owner page holds it whole.
const size_t kLongestPauseReason = 120;

enum class MaintenanceKind { Pause = 1, Resume = 2 };

// What an administrator asks of the running keep-alive.
struct MaintenanceRequest {
    MaintenanceKind kind = MaintenanceKind::Resume;
    unsigned long long seconds = 0;  // a pause's length
    std::string reason;              // a pause's reason; may be empty
};

// Why `seconds` cannot be a pause's length: empty when it can.
std::string PauseLengthRefusal(unsigned long long seconds);
// Why `reason` cannot be a pause's reason (too long, more than one line, a
// control character): empty when it can.
std::string PauseReasonRefusal(const std::string &reason);
// Both, and the kind: what the keep-alive checks again of what it reads,
// since another program wrote it.
std::string MaintenanceRefusal(const MaintenanceRequest &request);

// The entries that count towards the brake: watchdog resets and the
// keep-alive's own restarts noticed within `windowSeconds` before `now`.
// Repairs and the self-test's reset are not failures of the machine. An
// entry noticed after `now` (the clock was set back since) is not counted,
// or it would hold every start until the clock caught up.
unsigned RecentResets(const ResetHistory &history, long long nowUnix, unsigned long long windowSeconds);

// Held: the keep-alive started after too many resets, and waits for the
// checks to pass for the window without a break, or for `keepalive resume`.
struct HoldState {
    bool held = false;
    unsigned resets = 0;                // what it counted at its start
    unsigned long long windowSeconds = 0;
    bool passing = false;               // the last round's checks all passed
    unsigned long long passingSinceMs = 0;  // since when, on the rounds' clock
};

// At the start: held when the limit is on (count > 0) and reached.
HoldState StartHold(unsigned limitCount, unsigned long long windowSeconds, unsigned recentResets);

// A round's checks: true when the hold ends with this round, after the
// checks passed for the window without a break. A failing round starts the
// count again.
bool NoteHoldRound(HoldState &hold, bool allPassing, unsigned long long nowMs);

struct PauseState {
    bool paused = false;
    unsigned long long untilMs = 0;  // on the rounds' clock
    WallTime until = {0, 0};         // the same moment on the wall clock, for people and metrics
    std::string reason;
};

// A pause of `seconds` from now.
PauseState StartPause(unsigned long long seconds, const std::string &reason, unsigned long long nowMs,
                      const WallTime &now);
// True when the pause has run out by `nowMs`: it is over then.
bool PauseRunOut(PauseState &pause, unsigned long long nowMs);

// Paused over held, so that a pause that ends leaves a hold as it was.
RoundMode ModeOf(const HoldState &hold, const PauseState &pause);

// Where the running keep-alive finds what administrators ask of it: the
// program's request page, memory in a test.
class MaintenanceInbox {
public:
    virtual ~MaintenanceInbox() = default;
    // The newest request not taken yet and its sequence number, without
    // waiting: false when there is none, or when its writer is still at it
    // (it wakes the keep-alive again once done). Not checked yet.
    virtual bool Take(MaintenanceRequest &request, unsigned long &sequence) = 0;
};

}  // namespace cli
