// What a keep-alive says, one line per event, and where it goes: the console
// or --log, and for the service the event log besides.
#pragma once

#include <stddef.h>

#include <string>

namespace cli {

enum class KeepAliveEvent {
    Started,
    CheckFailing,
    ChecksPassing,
    RefreshFailed,
    RefreshWorks,  // after a failed one
    PlanChanged,
    Stopped,
    StopFailed,        // stopped, but the board could not be left as planned
    WaitingForBoard,   // the board cannot be armed yet: the service tries every second
    StartFailed,       // the run ends before it could arm the board
    LogUnavailable,    // the service goes on without its --log file
    NamesHeld,         // the service goes on without its named objects
    WatchdogReset,     // the start found the time-out status: the watchdog caused the restart
    RecordsUnavailable,  // the health record or the reset history cannot be written
    MetricsUnavailable,  // the --metrics-file cannot be written
    BusWaited,           // a library call waited long for the ISA bus before it ran
    BusHeldPastRefresh,  // the bus held until the board would run out: the counter written without the lock
    ResetNotRecorded,    // the reset history cannot take the reset yet: the status bit is kept
    HistoryMovedAside,   // a reset history that cannot be parsed was moved aside
    LogWorks,            // the log takes lines again after it stopped
    LogNotRotated,       // the log could not be moved to FILE.1
    PlanNotRestored,     // Active or the unit, changed by another program, could not be put back
    PlanHoldsAgain,      // after that: the plan holds again
    EventLogUnavailable, // the event log cannot take the service's events: said on --log or the console
    Held,                // started after a reset loop: checks are shown, not acted on
    HoldEnded,           // the checks passed for the window, or keepalive resume
    Paused,              // keepalive pause: checks are shown, not acted on, until it ends
    PauseEnded,          // it ran out, or keepalive resume
    RequestRefused,      // the request page held something the keep-alive does not take
    RepairStarted,       // a repair attempt began: the board is fed while it runs
    RepairWorked,        // the checks passed within its grace
    RepairFailed,        // an attempt did not help
    RepairsUsedUp,       // with --on-failure reset: feeding stops, the board resets
    RestartAsked,        // Windows accepted the restart: the board counts the restart timeout
    RestartRefused,      // Windows refused it: the board resets as before
    SelfTestReset,       // the start found the time-out status after `selftest --reset`: the reset works
    NamedByImageAlone,   // the service's check names its program alone: any user's program of that name answers
    WaitFailed,          // a wait on the stop events failed: the rounds go on as plain sleeps, a stop may go unheard
};
// Every event has a row in the severity table (KeepAliveEvents.cpp): one past the last.
const size_t kKeepAliveEventCount = static_cast<size_t>(KeepAliveEvent::WaitFailed) + 1;

// How serious an event is, decided once: the console's stream and the event log's type follow from it.
enum class EventSeverity { Information, Warning, Error };
EventSeverity SeverityOf(KeepAliveEvent event);

class KeepAliveEventSink {
public:
    virtual ~KeepAliveEventSink() = default;
    virtual void Report(KeepAliveEvent event, const std::string &line) = 0;
    // A sink that can fail keeps why it first did, for whoever writes
    // elsewhere to say: true once, with `why`.
    virtual bool TakeFirstFailure(std::string &why) {
        (void)why;
        return false;
    }
};

// A warning or an error: standard error on the console.
bool IsTrouble(KeepAliveEvent event);

}  // namespace cli
