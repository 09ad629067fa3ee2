#include "KeepAlive/Core/Maintenance.h"

#include "ToolBase/Texts/DurationWords.h"

namespace cli {

namespace {

// The length of the UTF-8 sequence that begins at `text[i]`, with its code
// point; 0 for bytes that are not well-formed UTF-8.
size_t Utf8Sequence(const std::string &text, size_t i, unsigned long &codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned long lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < lowest || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

// What ends or breaks a line in a log, a console or Event Viewer: C0 and C1
// controls, DEL, and Unicode's line and paragraph separators.
bool BreaksTheLine(unsigned long codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

}  // namespace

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
    for (size_t i = 0; i < reason.size();) {
        unsigned long codePoint = 0;
        const size_t length = Utf8Sequence(reason, i, codePoint);
        if (!length) return "the reason is not UTF-8 text";
        if (BreaksTheLine(codePoint)) return "the reason is not one line of text: it holds a control character";
        i += length;
    }
    return std::string();
}

std::string MaintenanceRefusal(const MaintenanceRequest &request) {
    if (request.kind == MaintenanceKind::Resume) return std::string();
    if (request.kind != MaintenanceKind::Pause) return "not a pause or a resume";
    const std::string length = PauseLengthRefusal(request.seconds);
    return length.empty() ? PauseReasonRefusal(request.reason) : length;
}

unsigned RecentResets(const ResetHistory &history, long long nowUnix, unsigned long long windowSeconds) {
    unsigned count = 0;
    for (const ResetEntry &entry : history.entries) {
        if (entry.kind != ResetKind::Watchdog && entry.kind != ResetKind::Restart) continue;
        const long long noticed = entry.noticed.unixSeconds;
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
    pause.untilMs = nowMs + seconds * 1000ull;
    pause.until = {now.unixSeconds + static_cast<long long>(seconds), now.offsetMinutes};
    pause.reason = reason;
    return pause;
}

bool PauseRunOut(PauseState &pause, unsigned long long nowMs) {
    if (!pause.paused || nowMs < pause.untilMs) return false;
    pause = PauseState();
    return true;
}

RoundMode ModeOf(const HoldState &hold, const PauseState &pause) {
    if (pause.paused) return RoundMode::Paused;
    return hold.held ? RoundMode::Held : RoundMode::Acting;
}

}  // namespace cli
