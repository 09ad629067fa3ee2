/*
 * Builds the wording of the keep-alive's reports from a plan, an owner page, a library result or a
 * Windows error number. Each function returns a new string and keeps nothing between calls, so
 * printing, logging and saying a thing only once are up to the caller. Failure codes come in as
 * arguments and are not fetched here, so the caller has to save them before another call can
 * replace them. The helpers in the unnamed namespace hold phrases that several reports share, and
 * some public texts are made to be passed into others as their `problem`.
 */
#include "KeepAlive/Core/KeepAliveTexts.h"

#include <stdio.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "KeepAlive/Core/HealthDecision.h"
#include "ToolBase/Texts/DurationWords.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

const char kStopHint[] = "stop it with \"Tarrow_WDT_Cli keepalive stop\"";

// Takes an int because the unit may be one read back from the board after another program changed
// it; a value that is neither unit becomes "?" instead of being passed off as a valid one.
std::string UnitWord(int unit) { return unit == kUnitMinute ? "minute" : unit == kUnitSecond ? "second" : "?"; }

// Only exactly 1 is singular: 1 gives "1 minute", 2 gives "2 minutes" and 0 gives "0 minutes".
std::string Count(CountUnit unit, unsigned counter) {
    return std::to_string(counter) + " " + UnitWord(unit) + (counter == 1 ? "" : "s");
}

std::string CounterDescription(const KeepAlivePlan &plan) { return Count(plan.unit, plan.counter); }

// A process id of 0 means not known on the owner page, so the parenthesis is dropped rather than
// showing "process 0".
std::string ProcessName(const KeepAliveOwner &owner) {
    const std::string kind = owner.service ? "keep-alive service" : "keep-alive";
    return owner.processId ? kind + " (process " + std::to_string(owner.processId) + ")" : kind;
}

// Names only what differs from the plan: Active 0 with the unit changed from second to minute
// gives "found Active 0 and count unit minute". At least one of the two must differ, or nothing
// follows "found".
std::string FoundText(const KeepAlivePlan &plan, int active, int unit) {
    std::string found;
    if (active != 1) found = "Active " + std::to_string(active);
    // The std::string in the middle is needed: without it, + would have two C strings to join,
    // which does not compile.
    if (unit != plan.unit) found += (found.empty() ? "" : " and ") + std::string("count unit ") + UnitWord(unit);
    return "another program changed the watchdog (found " + found + ")";
}

}  // namespace

// Puts the optional parts together first and joins them at the end, so a plan without them leaves
// no stray separators.
std::string KeepAliveStartedLine(const KeepAlivePlan &plan, unsigned long processId, bool service) {
    // The parenthesis opened here stays open until after the rounding note. A plan asking for 90
    // seconds but running with 120, counted in minutes, reads "counter 2 minutes, rounded up from"
    // and then the 90 seconds.
    std::string timeout = "timeout " + SecondsText(plan.effectiveSeconds) + " (counter " +
                          CounterDescription(plan);
    if (plan.effectiveSeconds != plan.requestedSeconds)
        timeout += ", rounded up from " + SecondsText(plan.requestedSeconds);
    timeout += ")";
    std::string checks;
    // Each part brings its own leading "; ", so any of them may be absent. The grace and the
    // shutdown counter below are reported even when the plan has no health checks.
    if (HasHealthChecks(plan)) checks = "; checks: " + HealthChecksDescription(plan) + "; " + RecoveryDescription(plan);
    if (plan.startupGraceSeconds) checks += "; start-up grace " + SecondsText(plan.startupGraceSeconds);
    if (plan.shutdownCounter)
        checks += "; a shutdown leaves " + Count(plan.shutdownUnit, plan.shutdownCounter);
    return std::string(service ? "keep-alive service started" : "keep-alive started") + " (process " +
           std::to_string(processId) + "): " + timeout + ", refresh every " + SecondsText(plan.intervalSeconds) +
           (plan.disableOnExit ? ", disabled on exit" : "") + checks + "; stop with " +
           (service ? "the service manager or " : "Ctrl+C or ") + "\"Tarrow_WDT_Cli keepalive stop\"";
}

// Without disableOnExit the counter is left running, so the line has to warn of the coming reset
// and gives effectiveSeconds, the time the board really counts, not the one requested.
std::string KeepAliveStoppedLine(const KeepAlivePlan &plan) {
    if (plan.disableOnExit) return "keep-alive stopped: counter 0 written, the watchdog is disabled";
    return "keep-alive stopped: the watchdog goes on counting and resets the board within " +
           SecondsText(plan.effectiveSeconds) + " unless something refreshes it";
}

std::string KeepAliveStoppedUnarmedLine() {
    return "keep-alive stopped before the board could be armed: the watchdog was left as it was";
}

// A shutdownCounter of 0 means the watchdog is disabled, whatever disableOnExit says. Any other
// value is what the board counts while the system restarts, shown both as the raw counter and as
// seconds.
std::string KeepAliveShutdownLine(const KeepAlivePlan &plan) {
    if (!plan.shutdownCounter) return "keep-alive stopped for shutdown: counter 0 written, the watchdog is disabled";
    return "keep-alive stopped for shutdown: counter " + Count(plan.shutdownUnit, plan.shutdownCounter) +
           " written; the board resets unless the system is back and refreshing it within " +
           SecondsText(plan.shutdownSeconds);
}

// Kept apart from the line below so that the failure can be told without promising a retry.
std::string RefreshFailedText(int result) { return "refresh failed: " + FailureMessage(result); }

// The interval comes from the constant kRefreshRetryMs, so the text follows when that changes.
std::string RefreshFailedLine(int result) {
    return RefreshFailedText(result) + "; trying again every " + SecondsUpText(kRefreshRetryMs);
}

std::string WaitingForBoardLine(int result) {
    return "waiting for the board: " + FailureMessage(result) + "; trying to arm the watchdog every " +
           SecondsUpText(kArmRetryMs) + ", it is not armed meanwhile";
}

std::string RefreshWorksLine() { return "refresh works again: the watchdog is fed"; }

// inGrace selects which of the two times is shown: graceLeftMs while the board is still fed,
// boardLeftMs once feeding has stopped. The other one is ignored.
std::string CheckFailingLine(const std::string &failure, bool inGrace, unsigned long long boardLeftMs,
                             unsigned long long graceLeftMs) {
    if (inGrace)
        return "check failing: " + failure + "; still feeding during the start-up grace, " +
               SecondsUpText(graceLeftMs) + " left";
    return "check failing: " + failure + "; feeding stopped, the board resets in " + SecondsUpText(boardLeftMs) +
           " unless the checks pass again";
}

// Gives no time left, because the board is fed during the repair and no reset is counting down.
std::string CheckFailingWhileRepairedLine(const std::string &failure) {
    return "check failing: " + failure + "; a repair runs, and the watchdog is fed while it does";
}

std::string ChecksPassingLine() { return "all checks pass again: feeding resumed"; }

// Active is put back to 1 in every plan, while the unit to restore comes from the plan. This line
// and the next share FoundText, so both describe the change in the same words.
std::string PlanChangedLine(const KeepAlivePlan &plan, int active, int unit) {
    return FoundText(plan, active, unit) + "; restored Active 1 and count unit " + UnitWord(plan.unit);
}

// `active` and `unit` are the values found before the attempt; `result` belongs to the failed
// write and only explains why they were not replaced.
std::string PlanNotRestoredLine(const KeepAlivePlan &plan, int active, int unit, int result) {
    return FoundText(plan, active, unit) + ", and putting back Active 1 and count unit " + UnitWord(plan.unit) +
           " failed: " + FailureMessage(result);
}

std::string PlanHoldsAgainLine(const KeepAlivePlan &plan) {
    return "the watchdog holds Active 1 and count unit " + std::string(UnitWord(plan.unit)) + " again";
}

// "Said once" is a promise the caller has to keep, as nothing here remembers an earlier call.
// kBusWaitMs is divided as an integer, so a part of a second in it would not show.
std::string BusWaitedLine(unsigned long long waitedMs) {
    return "the ISA bus was held by another program for " + TenthsCutText(waitedMs) +
           " before a watchdog call could run; each call waits up to " + SecondsText(kBusWaitMs / 1000) +
           " for it, and the plan leaves room for such waits (said once)";
}

// `heldMs` is how long the bus was held, `result` how the write without the lock went. Both
// endings follow the same opening, which stops at a colon for that reason.
std::string BusHeldPastRefreshLine(unsigned long long heldMs, int result) {
    const std::string held = "the ISA bus has been held by another program for " + TenthsCutText(heldMs) +
                             ", through every refresh, and the board would run out before the next one: ";
    if (result != WDT_SUCCESS)
        return held + "writing the counter without the bus lock failed too: " + FailureMessage(result);
    return held + "the counter was written once without the bus lock, so that a healthy machine is not reset; "
                  "find the program that holds the bus";
}

std::string StopFailedLine(int result) {
    return "keep-alive stopped, but the counter could not be written on the way out: " + FailureMessage(result);
}

std::string RecordsUnavailableLine(const std::string &problem) {
    return "cannot keep the health record and reset history: " + problem +
           "; the keep-alive goes on without them";
}

std::string ResetNotRecordedLine(const std::string &problem) {
    return "the watchdog reset is not in the reset history yet: " + problem +
           "; the time-out status is kept and recording is tried again each round";
}

std::string HistoryMovedAsideLine(const std::string &problem) {
    return "the reset history could not be parsed: " + problem + "; the count goes on from what it held";
}

std::string MetricsUnavailableLine(const std::string &problem) {
    return "cannot write the metrics file: " + problem + "; the keep-alive goes on without it";
}

// The remainders bound each field's width, so the stamp is always 20 characters plus the
// terminator and fits the buffer even if a field is out of range: year 12026 would print as 2026.
// The fixed width also keeps log lines aligned.
std::string LogLine(const LogTime &time, const std::string &line) {
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", time.year % 10000, time.month % 100,
             time.day % 100, time.hour % 100, time.minute % 100, time.second % 100);
    return stamp + line;
}

// Fields that are 0 are left out as not known. Timeout and interval sit inside the process
// parenthesis, so without a process id they are not shown either. Process 412 with both at 0 gives
// "another keep-alive is running (process 412)" and then the stop hint.
std::string AnotherKeepAliveText(const KeepAliveOwner &owner) {
    std::string text = owner.service ? "the keep-alive service is running" : "another keep-alive is running";
    if (owner.processId) {
        text += " (process " + std::to_string(owner.processId);
        if (owner.timeoutSeconds) text += ", timeout " + SecondsText(owner.timeoutSeconds);
        if (owner.intervalSeconds) text += ", refresh every " + SecondsText(owner.intervalSeconds);
        text += ")";
    }
    return text + "; " + kStopHint;
}

// Ends with its own line break, unlike the other texts here, so the caller must not add a second
// one.
std::string KeepAliveEndedLine(const KeepAliveOwner &owner) { return ProcessName(owner) + " stopped\n"; }

std::string KeepAliveNotEndedText(const KeepAliveOwner &owner, unsigned long waitedSeconds) {
    return "asked the " + ProcessName(owner) + " to stop, but it has not ended within " +
           SecondsText(waitedSeconds);
}

// For a process that did end but whose last write failed: saying only that it stopped would hide
// that the board is still counting and may reset.
std::string KeepAliveNotLeftText(const KeepAliveOwner &owner, int result) {
    return ProcessName(owner) + " stopped, but could not write the counter on the way out: " + FailureMessage(result) +
           "; the watchdog goes on counting";
}

// The outcome depends on the kind of keep-alive: a service goes on feeding and must be stopped
// through the service manager, since the named objects are not there to carry a stop request,
// while a console keep-alive refuses to start.
std::string NamesHeldByOthersText(bool service) {
    const std::string held = "a program without administrator rights holds the keep-alive's names "
                             "(Tarrow_WDT_Cli.KeepAlive and those numbered after it)";
    if (service)
        return held + "; the service feeds the watchdog without them: stop it through the service manager, and "
                      "find that program";
    return held + "; this keep-alive does not start: find that program, or run the keep-alive as a service";
}

std::string EventLogNotOpenedText(unsigned long error) {
    return "cannot open the event log (Windows error " + std::to_string(error) + ")";
}

std::string EventLogRefusedText(unsigned long error) {
    return "the event log refused an event (Windows error " + std::to_string(error) + ")";
}

// `log` tells whether the service has a log file. Without one the events have nowhere else to go,
// so the text asks for --log instead of naming the file.
std::string EventLogUnavailableLine(const std::string &problem, bool log) {
    return problem + (log ? "; events go to the log file only, and status shows this"
                          : "; status shows this, and events reach nobody else: give the service --log FILE");
}

std::string OwnerPageUnmappedText(unsigned long error) {
    return "cannot map the keep-alive's owner page (Windows error " + std::to_string(error) +
           "), without which status and keepalive stop could not see it; this keep-alive does not start";
}

std::string NoKeepAliveText() { return "no keep-alive is running"; }

std::string WaitFailedLine(unsigned long error) {
    return "waiting on the keep-alive's stop events failed (Windows error " + std::to_string(error) +
           "): the rounds go on at their times, but a stop may go unheard until the events work again";
}

// Returns a reason without saying what follows from it, so callers can add their own ending, as
// LogFolderRefusedLine does.
std::string UsersCanChangeText(const std::string &folder, bool link) {
    return "users can change " + folder +
           (link ? ": it is a link to another place"
                 : ": someone besides SYSTEM, Administrators and TrustedInstaller owns it or may change it");
}

std::string LogFolderRefusedLine(const std::string &problem, bool service) {
    return problem + "; the keep-alive writes no log there, and its events go to " +
           (service ? "the event log only" : "the console");
}

// The link explanation is added for error 681 only, and the number is printed in every case so
// that it can be looked up.
std::string LogNotOpenedText(const std::string &path, unsigned long error) {
    const unsigned long stoppedOnLink = 681;  // ERROR_STOPPED_ON_SYMLINK: what was reached is not the file named
    return "cannot open the log file " + path + (error == stoppedOnLink ? ": it is a link, or reached through one" : "") +
           " (Windows error " + std::to_string(error) + ")";
}

// Expects a complete phrase such as LogNotOpenedText returns, and LogWorksAgainLine is its
// counterpart once lines are taken again.
std::string LogStoppedLine(const std::string &problem, bool service) {
    return problem + "; events go to " + (service ? "the event log only" : "the console") +
           " until the log takes them again";
}

std::string LogWorksAgainLine(const std::string &path) { return "the log file " + path + " takes events again"; }

// `error` is from the failed move, `truncateError` from the attempt to empty the file after it.
// With 32 and 0 the line says the log starts again from the beginning; with 32 and 5 it gives both
// numbers and says the file keeps growing.
std::string LogNotRotatedLine(const std::string &path, unsigned long error, unsigned long truncateError) {
    const std::string moved = "cannot move the log file " + path + " to " + path + ".1 (Windows error " +
                              std::to_string(error) + ")";
    if (!truncateError) return moved + "; it starts again from the beginning instead";
    return moved + ", nor start it again (Windows error " + std::to_string(truncateError) +
           "); it grows past its size until it can";
}

}  // namespace cli
