/*
 * Builds the sentences about holds and pauses for events, status and command answers. HeldText and
 * PausedText make the short forms that the longer texts extend, so a change to either shows in all
 * of them. Events are worded from the live HoldState and PauseState, while status and command
 * answers are worded from the owner page. Every function only returns text and changes nothing.
 */
#include "KeepAlive/Core/MaintenanceTexts.h"

#include "ToolBase/Texts/JsonText.h"
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

namespace {

const char kNotActedOn[] = "checks are shown, not acted on";
const char kActedOnAgain[] = "failing checks are acted on again";

std::string Verb(MaintenanceKind kind) { return kind == MaintenanceKind::Pause ? "pause" : "resume"; }

// Only 1 takes the singular, so a count of 0 reads "0 restarts".
std::string Plural(unsigned count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

WallTime PausedUntil(const KeepAliveOwner &keepAlive) {
    return {keepAlive.pausedUntilUnix, keepAlive.pausedUntilOffsetMinutes};
}

}  // namespace

std::string ResetWindowText(unsigned long long seconds) {
    // The largest unit that divides evenly wins, so nothing is rounded: 7200 gives "2 h", 5400
    // gives "90 min" and 90 gives "90 s". Zero divides evenly by everything, so the test for it
    // comes first and leaves it as "0 s".
    if (seconds && seconds % 3600 == 0) return std::to_string(seconds / 3600) + " h";
    if (seconds && seconds % 60 == 0) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds) + " s";
}

// Cuts characters 11 to 15, which relies on LocalTimeText putting a ten-character date and one
// separator before the time. A change to that layout would cut the wrong part, and substr throws
// when the text has fewer than 11 characters.
std::string ClockTimeText(const WallTime &time) { return LocalTimeText(time).substr(11, 5); }

std::string HeldText(unsigned resets, unsigned long long windowSeconds) {
    return "held after " + Plural(resets, "restart", "restarts") + " within " + ResetWindowText(windowSeconds) +
           ": " + kNotActedOn;
}

std::string PausedText(const WallTime &until, const std::string &reason) {
    if (reason.empty()) return "paused until " + ClockTimeText(until);
    return "paused until " + ClockTimeText(until) + " (" + QuotedOneLineText(reason, kLongestPauseReason) + ")";
}

std::string HeldLine(const HoldState &hold) {
    return HeldText(hold.resets, hold.windowSeconds) + "; the watchdog is fed whatever they say, with no repair " +
           "and no restart, until they pass for " + ResetWindowText(hold.windowSeconds) +
           " without a break or keepalive resume is given";
}

// NoteHoldRound leaves the window in the state when it ends a hold, so the same state can be
// handed over afterwards.
std::string HoldEndedLine(const HoldState &hold, bool byResume) {
    if (byResume) return std::string("hold ended by keepalive resume: ") + kActedOnAgain;
    return "hold ended: the checks passed for " + ResetWindowText(hold.windowSeconds) + " without a break; " +
           kActedOnAgain;
}

std::string PausedLine(const PauseState &pause) {
    return PausedText(pause.until, pause.reason) + ": " + kNotActedOn +
           ", and the watchdog is fed whatever they say, with no repair and no restart; it resumes by itself then, "
           "or at keepalive resume";
}

// The planned end has to be taken from the pause before PauseRunOut succeeds, because that call
// resets the whole state.
std::string PauseEndedLine(const WallTime &until, bool byResume) {
    if (byResume) return std::string("pause ended by keepalive resume: ") + kActedOnAgain;
    return "pause ended at " + ClockTimeText(until) + " as planned: " + kActedOnAgain;
}

std::string RequestRefusedLine(const std::string &why) {
    return "refused a request on the keep-alive's request page: " + why;
}

std::string CheckNotActedOnLine(const std::string &failure, RoundMode mode, const PauseState &pause) {
    // Any mode but Paused gets the words for a hold, so this line fits only rounds that are paused
    // or held, not acting ones.
    const std::string why = mode == RoundMode::Paused ? "while " + PausedText(pause.until, pause.reason)
                                                      : std::string("while held after a reset loop");
    return "check failing: " + failure + "; not acted on " + why + ": still feeding";
}

// The pause comes first and the hold is added to it, since both can be in force at once: "paused
// until 14:05, held after 3 restarts within 1 h: checks are shown, not acted on". The separator is
// left out when the hold stands alone.
std::string MaintenanceStatusText(const KeepAliveOwner &keepAlive) {
    std::string text;
    if (keepAlive.paused) text = PausedText(PausedUntil(keepAlive), OwnerText(keepAlive.pauseReason));
    if (keepAlive.held)
        text += (text.empty() ? "" : ", ") + HeldText(keepAlive.heldResets, keepAlive.heldWindowSeconds);
    return text;
}

// Returns two members without the enclosing braces, which the caller must supply. A missing pause
// and an empty reason both become null, so a reader of the JSON need not treat an empty string as
// a special case.
std::string MaintenanceStatusJson(const KeepAliveOwner &keepAlive) {
    std::string paused = "null";
    if (keepAlive.paused) {
        const std::string reason = OwnerText(keepAlive.pauseReason);
        paused = "{\"until\":" + JsonString(Iso8601Text(PausedUntil(keepAlive))) +
                 ",\"reason\":" + (reason.empty() ? std::string("null") : JsonString(reason)) + "}";
    }
    return std::string("\"held\":") + (keepAlive.held ? "true" : "false") + ",\"paused\":" + paused;
}

std::string PauseTakenText(const KeepAliveOwner &keepAlive) {
    // The page is read after the request was taken, and the pause may have ended in between;
    // without this test the answer would name an end time that no longer applies.
    if (!keepAlive.paused) return "the keep-alive took the pause, but is no longer paused";
    return "keep-alive " + PausedText(PausedUntil(keepAlive), OwnerText(keepAlive.pauseReason)) +
           ": it feeds the watchdog whatever the checks say, with no repair and no restart; "
           "keepalive resume ends the pause sooner";
}

std::string ResumeTakenText(bool wasHeldOrPaused) {
    // A resume with nothing to end is still taken, and is answered as having changed nothing
    // rather than as an error.
    if (!wasHeldOrPaused) return "the keep-alive was neither paused nor held: nothing changed";
    return std::string("keep-alive resumed: ") + kActedOnAgain;
}

std::string RequestRefusedText(const std::string &why) {
    return "the running keep-alive refused the request: " + why + "; nothing was changed";
}

std::string RequestNotAnsweredText(MaintenanceKind kind, unsigned long waitedSeconds) {
    return "asked the keep-alive to " + Verb(kind) + ", but it did not answer within " +
           std::to_string(waitedSeconds) + " s; it takes the request when its round ends: see status";
}

std::string RequestDeniedText(MaintenanceKind kind) {
    return "not allowed to " + Verb(kind) +
           " the running keep-alive: only administrators may; nothing was changed, run it from an elevated prompt";
}

}  // namespace cli
