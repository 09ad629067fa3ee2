/*
 * Decides which administrator requests may be taken and whether a round acts on failing checks.
 * The count from RecentResets goes into StartHold, and NoteHoldRound then watches the rounds until
 * the hold ends; a pause starts and runs out by time alone. ModeOf merges the two states into one
 * mode. No clock is read here, so every call on one state must be given milliseconds of the same
 * clock.
 */
#include "KeepAlive/Core/Maintenance.h"

#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

std::string PauseLengthRefusal(unsigned long long seconds) {
    if (seconds == 0) return "a pause of 0 s ends at once";
    if (seconds > kLongestPauseSeconds)
        return "a pause of " + SecondsText(seconds) + " is longer than 24 h, the longest pause";
    return std::string();
}

std::string PauseReasonRefusal(const std::string &reason) {
    if (reason.size() > kLongestPauseReason)
        return "the reason has " + std::to_string(reason.size()) + " bytes, more than the " +
               std::to_string(kLongestPauseReason) + " it may have";
    switch (FindTextFlaw(reason)) {
    case TextFlaw::None: return std::string();
    case TextFlaw::NotUtf8: return "the reason is not UTF-8 text";
    case TextFlaw::BreaksALine: return "the reason is not one line of text: it holds a control character";
    }
    return std::string();
}

std::string MaintenanceRefusal(const MaintenanceRequest &request) {
    if (request.kind == MaintenanceKind::Resume) return std::string();
    if (request.kind != MaintenanceKind::Pause) return "not a pause or a resume";
    const std::string length = PauseLengthRefusal(request.seconds);
    // The length is judged first, so a request wrong in both ways is refused for its length alone.
    return length.empty() ? PauseReasonRefusal(request.reason) : length;
}

unsigned RecentResets(const ResetHistory &history, long long nowUnix, unsigned long long windowSeconds) {
    unsigned count = 0;
    for (const ResetEntry &entry : history.entries) {
        if (entry.kind != ResetKind::Watchdog && entry.kind != ResetKind::Restart) continue;
        const long long noticed = entry.noticed.unixSeconds;
        // The first test keeps the difference from going negative, which the cast would turn into
        // a huge age. The edge counts: with a window of 3600, an entry 3600 s old is in and one
        // 3601 s old is out.
        if (noticed <= nowUnix && static_cast<unsigned long long>(nowUnix - noticed) <= windowSeconds) ++count;
    }
    return count;
}

HoldState StartHold(unsigned limitCount, unsigned long long windowSeconds, unsigned recentResets) {
    HoldState hold;
    hold.held = limitCount > 0 && recentResets >= limitCount;
    hold.resets = recentResets;
    hold.windowSeconds = windowSeconds;
    return hold;
}

bool NoteHoldRound(HoldState &hold, bool allPassing, unsigned long long nowMs) {
    if (!hold.held) return false;
    if (!allPassing) {
        hold.passing = false;
        return false;
    }
    // Only the first passing round sets the start; later ones must leave it alone or the window
    // would never fill. Passing since 10000 ms with a window of 3600 s, the hold ends at the first
    // round from 3610000 ms on.
    if (!hold.passing) {
        hold.passing = true;
        hold.passingSinceMs = nowMs;
    }
    if (nowMs - hold.passingSinceMs < hold.windowSeconds * 1000ull) return false;
    hold.held = false;
    return true;
}

PauseState StartPause(unsigned long long seconds, const std::string &reason, unsigned long long nowMs,
                      const WallTime &now) {
    PauseState pause;
    pause.paused = true;
    // This value alone ends the pause, so setting the wall clock does not move the end. The length
    // is not checked here.
    pause.untilMs = nowMs + seconds * 1000ull;
    pause.until = {now.unixSeconds + static_cast<long long>(seconds), now.offsetMinutes};
    pause.reason = reason;
    return pause;
}

bool PauseRunOut(PauseState &pause, unsigned long long nowMs) {
    if (!pause.paused || nowMs < pause.untilMs) return false;
    // The reason and the wall time are cleared too, so a caller that still wants to name them must
    // copy them first.
    pause = PauseState();
    return true;
}

RoundMode ModeOf(const HoldState &hold, const PauseState &pause) {
    if (pause.paused) return RoundMode::Paused;
    return hold.held ? RoundMode::Held : RoundMode::Acting;
}

}  // namespace cli
