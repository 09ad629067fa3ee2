// What the keep-alive and its commands say about a hold and a pause: the
// events, the status line's words, and the answers of `keepalive pause` and
// `keepalive resume`. Event lines have no line break.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Core/Maintenance.h"

namespace cli {

// "1 h", "30 min", "90 s": the brake's window as people write it.
std::string ResetWindowText(unsigned long long seconds);
// "14:05", local to the keep-alive.
std::string ClockTimeText(const WallTime &time);

// "held after 3 restarts within 1 h: checks are shown, not acted on"
std::string HeldText(unsigned resets, unsigned long long windowSeconds);
// "paused until 14:05 ('REASON')", the reason quoted as QuotedOneLineText
// quotes it; without the parentheses when no reason was given.
std::string PausedText(const WallTime &until, const std::string &reason);

// Events.
std::string HeldLine(const HoldState &hold);
std::string HoldEndedLine(const HoldState &hold, bool byResume);
std::string PausedLine(const PauseState &pause);
std::string PauseEndedLine(const WallTime &until, bool byResume);
std::string RequestRefusedLine(const std::string &why);
// A check failing while held or paused: shown, and fed all the same.
std::string CheckNotActedOnLine(const std::string &failure, RoundMode mode, const PauseState &pause);

// The owner page's words for `status`: held and paused, as far as either
// holds, joined by ", "; empty when neither does.
std::string MaintenanceStatusText(const KeepAliveOwner &keepAlive);
// The JSON members for `status --json`:
// "held":true|false,"paused":null|{"until":"ISO","reason":"..."|null}
std::string MaintenanceStatusJson(const KeepAliveOwner &keepAlive);

// `keepalive pause` and `keepalive resume`: the running keep-alive took the
// request, and the owner page says what it does now.
std::string PauseTakenText(const KeepAliveOwner &keepAlive);
// `wasHeldOrPaused`: as the owner page said before the request.
std::string ResumeTakenText(bool wasHeldOrPaused);
std::string RequestRefusedText(const std::string &why);
// It did not answer within `waitedSeconds` (its round is busy with a check):
// it takes the request when that round ends.
std::string RequestNotAnsweredText(MaintenanceKind kind, unsigned long waitedSeconds);
// Without administrator rights.
std::string RequestDeniedText(MaintenanceKind kind);

}  // namespace cli
