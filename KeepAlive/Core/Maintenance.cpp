#include "KeepAlive/Core/Maintenance.h"

#include "ToolBase/Texts/DurationWords.h"

namespace cli {

namespace {

// The length of the UTF-8 sequence that begins at `text[i]`, with its code
// point; 0 for bytes that are not well-formed UTF-8.
size_t Utf8Sequence(const std::string &text, size_t i, unsigned long &codePoint) {
    struct Lead {
        unsigned char first, last;  // the lead bytes of this length
        size_t length;
        unsigned char bits;     // the code point's bits in the lead byte
        unsigned long lowest;   // below this the sequence is overlong
    };
    static const Lead kLeads[] = {
        {0x00, 0x7F, 1, 0x7F, 0}, {0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const Lead *lead = nullptr;
    for (const Lead &candidate : kLeads)
        if (byte >= candidate.first && byte <= candidate.last) lead = &candidate;
    if (!lead) return 0;
    const size_t length = lead->length;
    const unsigned long lowest = lead->lowest;
    codePoint = byte & lead->bits;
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
