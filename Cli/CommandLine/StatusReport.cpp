/*
 * Turns the four integers read from the watchdog, together with the keep-alive's owner record,
 * into lines for people or one JSON object for scripts. SilentMs measures how old the record is,
 * KeepAliveResponding holds that age against the record's own limit, and HealthText and
 * FormatStatusJson both rely on that one verdict. The device and the clock are not touched here:
 * the caller passes the state and the tick, so one report judges everything by the same moment. A
 * null owner record is an ordinary input and means that no keep-alive runs.
 */
#include "Cli/CommandLine/StatusReport.h"

#include "CounterRange.h"
#include "QuantityWords.h"
#include "KeepAlive/Core/MaintenanceTexts.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "ToolBase/Texts/JsonText.h"

namespace cli {

std::string ActiveText(int active) { return terms::ActiveWord(active); }
std::string ModeText(int mode) { return terms::ModeWord(mode); }
std::string StatusText(int status) { return terms::StatusWord(status); }

// Scripts are promised 0 to 255 or "?", where the utility's field shows any
// other count as its number.
std::string CounterText(int counter) {
    // Zero lies within the range, so it must be caught first or it would print as "0".
    if (counter == 0) return terms::kCounterDisabledWord;
    // The sign is tested before the cast, so the cast only sees values it leaves unchanged; -1
    // already ends here as "?".
    if (counter < 0 || static_cast<unsigned>(counter) > terms::kMaxCounter) return terms::kUnknownWord;
    return std::to_string(counter);
}

namespace {

// A plain literal rather than a std::string lets the result share a conditional with "null" in the
// JSON below.
const char *Bool(bool value) { return value ? "true" : "false"; }

// A record can be unhealthy without naming a check; the fallback keeps "failing: " from ending in
// nothing.
std::string FailingCheck(const KeepAliveOwner &keepAlive) {
    const std::string text = OwnerText(keepAlive.failingCheck);
    return text.empty() ? std::string("a check") : text;
}

// Milliseconds since the record last showed a sign of life: its last round, or its start.
unsigned long long SilentMs(const KeepAliveOwner &keepAlive, unsigned long long nowTick) {
    // A last round of 0 means none was recorded: with start 5000 and now 65000 the silence is
    // 60000 ms.
    const unsigned long long last = keepAlive.lastRoundTick ? keepAlive.lastRoundTick : keepAlive.startTick;
    // The subtraction is unsigned, so a tick at or before the last sign of life must give 0
    // instead of wrapping to a huge silence. A record with neither tick gives 0 as well.
    return last && nowTick > last ? nowTick - last : 0;
}

// The order of the tests is the order of precedence. Silence comes first because the other fields
// are no fresher than the record, then waiting for the board, then the lack of a round, and only
// then the health flag.
std::string HealthText(const KeepAliveOwner &keepAlive, unsigned long long nowTick) {
    if (!KeepAliveResponding(keepAlive, nowTick))
        return "not responding for " + std::to_string(SilentMs(keepAlive, nowTick) / 1000) + " s";
    const std::string waiting = OwnerText(keepAlive.waitingFor);
    if (!waiting.empty()) return "waiting for the board: " + waiting;
    // Until a round has run the healthy flag says nothing, so it must not be read before this
    // test.
    if (!keepAlive.lastRoundTick) return "checks not run yet";
    const std::string health = keepAlive.healthy ? std::string("checks passing") : "failing: " + FailingCheck(keepAlive);
    const std::string step = OwnerText(keepAlive.step);
    // The step follows either verdict, for example "failing: a check; " and then the step's own
    // text.
    return step.empty() ? health : health + "; " + step;
}

}  // namespace

bool KeepAliveResponding(const KeepAliveOwner &keepAlive, unsigned long long nowTick) {
    // A limit of 0 turns the age test off. With a limit of 90, a silence of 90000 ms still
    // responds and 90001 ms does not; the ull factor makes the product 64 bits wide.
    return !keepAlive.staleAfterSeconds || SilentMs(keepAlive, nowTick) <= keepAlive.staleAfterSeconds * 1000ull;
}

std::string KeepAliveStatusText(const KeepAliveOwner *keepAlive, unsigned long long nowTick) {
    if (!keepAlive) return "not running";
    // These three texts may be empty, and each brings its separator along only when it has
    // content, so the line never shows a dangling comma or label.
    const std::string maintenance = MaintenanceStatusText(*keepAlive);
    const std::string eventLog = OwnerText(keepAlive->eventLogProblem);
    const std::string nameAlone = OwnerText(keepAlive->nameAlone);
    return std::string(keepAlive->service ? "service" : "console") + ", process " +
           std::to_string(keepAlive->processId) + ", timeout " + std::to_string(keepAlive->timeoutSeconds) +
           " s, interval " + std::to_string(keepAlive->intervalSeconds) + " s, " + HealthText(*keepAlive, nowTick) +
           (maintenance.empty() ? std::string() : ", " + maintenance) +
           (eventLog.empty() ? std::string() : "; event log: " + eventLog) +
           (nameAlone.empty() ? std::string() : "; warning: " + nameAlone);
}

std::string FormatStatusLines(const WatchdogState &state, const KeepAliveOwner *keepAlive,
                              unsigned long long nowTick, const ResetHistory &resets) {
    // LastResetLine brings its own label, unlike the rows above it.
    return "Active : " + ActiveText(state.active) + "\n" +
           "Mode : " + ModeText(state.mode) + "\n" +
           "Counter : " + CounterText(state.counter) + "\n" +
           "Status : " + StatusText(state.status) + "\n" +
           "Keep-alive : " + KeepAliveStatusText(keepAlive, nowTick) + "\n" +
           LastResetLine(resets) + "\n";
}

std::string FormatStatusJson(const WatchdogState &state, const KeepAliveOwner *keepAlive,
                             unsigned long long nowTick, const ResetHistory &resets) {
    // Stays "null" when no keep-alive runs, so scripts find the key either way.
    std::string keepAliveJson = "null";
    // Free text passes through JsonString and an empty one becomes null. The healthy flag is given
    // as recorded even when responding is false, so a reader has to look at both.
    // MaintenanceStatusJson supplies its own keys, which is why only a comma stands before it.
    if (keepAlive)
        keepAliveJson = "{\"pid\":" + std::to_string(keepAlive->processId) + ",\"service\":" +
                        Bool(keepAlive->service) + ",\"timeout\":" + std::to_string(keepAlive->timeoutSeconds) +
                        ",\"interval\":" + std::to_string(keepAlive->intervalSeconds) + ",\"healthy\":" +
                        (keepAlive->lastRoundTick ? Bool(keepAlive->healthy) : "null") + ",\"responding\":" +
                        Bool(KeepAliveResponding(*keepAlive, nowTick)) + ",\"waiting\":" +
                        (OwnerText(keepAlive->waitingFor).empty() ? std::string("null")
                                                                   : JsonString(OwnerText(keepAlive->waitingFor))) +
                        "," + MaintenanceStatusJson(*keepAlive) + ",\"eventLog\":" +
                        (OwnerText(keepAlive->eventLogProblem).empty()
                             ? std::string("null")
                             : JsonString(OwnerText(keepAlive->eventLogProblem))) +
                        ",\"step\":" +
                        (OwnerText(keepAlive->step).empty() ? std::string("null")
                                                             : JsonString(OwnerText(keepAlive->step))) +
                        ",\"warning\":" +
                        (OwnerText(keepAlive->nameAlone).empty() ? std::string("null")
                                                                  : JsonString(OwnerText(keepAlive->nameAlone))) +
                        "}";
    // The numbers go out raw: a disabled counter is 0 here, where the lines show a word.
    return "{\"active\":" + std::to_string(state.active) + ",\"mode\":" + std::to_string(state.mode) +
           ",\"counter\":" + std::to_string(state.counter) + ",\"status\":" +
           std::to_string(state.status) + ",\"keepalive\":" + keepAliveJson + ",\"resets\":" + ResetsJson(resets) +
           "}\n";
}

}  // namespace cli
