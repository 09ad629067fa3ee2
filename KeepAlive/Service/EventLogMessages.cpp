/*
 * Turns a keep-alive event into the pair ReportEventW needs: a message id and an event type. The
 * id comes from the event through MessageFor, the type from the event's severity through
 * SeverityOf and TypeFor, so the two can change independently. A failure of the service itself has
 * no event and gets a fixed pair. Nothing here keeps state or writes to the log.
 */
#include "KeepAlive/Service/EventLogMessages.h"

#include <windows.h>

#include "KeepAliveMessages.h"

namespace cli {

namespace {

// The switch has no default, so a compiler that warns of unhandled enumerators can point at an
// event added without a message. A new event needs its case here and its message in the message
// table.
unsigned long MessageFor(KeepAliveEvent event) {
    switch (event) {
    // ServiceFailureEntry uses this id too, so the id alone does not tell a failed start from a
    // service that could not run.
    case KeepAliveEvent::StartFailed: return MSG_KEEPALIVE_SERVICE_FAILED;
    case KeepAliveEvent::Started: return MSG_KEEPALIVE_STARTED;
    case KeepAliveEvent::CheckFailing: return MSG_KEEPALIVE_CHECK_FAILING;
    case KeepAliveEvent::ChecksPassing: return MSG_KEEPALIVE_CHECKS_PASSING;
    case KeepAliveEvent::RefreshFailed: return MSG_KEEPALIVE_REFRESH_FAILED;
    case KeepAliveEvent::RefreshWorks: return MSG_KEEPALIVE_REFRESH_WORKS;
    case KeepAliveEvent::PlanChanged: return MSG_KEEPALIVE_PLAN_CHANGED;
    case KeepAliveEvent::Stopped: return MSG_KEEPALIVE_STOPPED;
    case KeepAliveEvent::StopFailed: return MSG_KEEPALIVE_STOP_FAILED;
    case KeepAliveEvent::WaitingForBoard: return MSG_KEEPALIVE_WAITING;
    case KeepAliveEvent::LogUnavailable: return MSG_KEEPALIVE_LOG_UNAVAILABLE;
    case KeepAliveEvent::NamesHeld: return MSG_KEEPALIVE_NAMES_HELD;
    case KeepAliveEvent::WatchdogReset: return MSG_KEEPALIVE_WATCHDOG_RESET;
    case KeepAliveEvent::RecordsUnavailable: return MSG_KEEPALIVE_RECORDS_UNAVAILABLE;
    case KeepAliveEvent::MetricsUnavailable: return MSG_KEEPALIVE_METRICS_UNAVAILABLE;
    case KeepAliveEvent::ResetNotRecorded: return MSG_KEEPALIVE_RESET_NOT_RECORDED;
    case KeepAliveEvent::HistoryMovedAside: return MSG_KEEPALIVE_HISTORY_MOVED_ASIDE;
    case KeepAliveEvent::BusWaited: return MSG_KEEPALIVE_BUS_WAITED;
    case KeepAliveEvent::BusHeldPastRefresh: return MSG_KEEPALIVE_BUS_HELD;
    case KeepAliveEvent::LogWorks: return MSG_KEEPALIVE_LOG_WORKS;
    case KeepAliveEvent::LogNotRotated: return MSG_KEEPALIVE_LOG_NOT_ROTATED;
    case KeepAliveEvent::PlanNotRestored: return MSG_KEEPALIVE_PLAN_NOT_RESTORED;
    case KeepAliveEvent::PlanHoldsAgain: return MSG_KEEPALIVE_PLAN_HOLDS_AGAIN;
    case KeepAliveEvent::EventLogUnavailable: return MSG_KEEPALIVE_EVENT_LOG_UNAVAILABLE;
    case KeepAliveEvent::Held: return MSG_KEEPALIVE_HELD;
    case KeepAliveEvent::HoldEnded: return MSG_KEEPALIVE_HOLD_ENDED;
    case KeepAliveEvent::Paused: return MSG_KEEPALIVE_PAUSED;
    case KeepAliveEvent::PauseEnded: return MSG_KEEPALIVE_PAUSE_ENDED;
    case KeepAliveEvent::RequestRefused: return MSG_KEEPALIVE_REQUEST_REFUSED;
    case KeepAliveEvent::RepairStarted: return MSG_KEEPALIVE_REPAIR_STARTED;
    case KeepAliveEvent::RepairWorked: return MSG_KEEPALIVE_REPAIR_WORKED;
    case KeepAliveEvent::RepairFailed: return MSG_KEEPALIVE_REPAIR_FAILED;
    case KeepAliveEvent::RepairsUsedUp: return MSG_KEEPALIVE_REPAIRS_USED_UP;
    case KeepAliveEvent::RestartAsked: return MSG_KEEPALIVE_RESTART_ASKED;
    case KeepAliveEvent::RestartRefused: return MSG_KEEPALIVE_RESTART_REFUSED;
    case KeepAliveEvent::SelfTestReset: return MSG_KEEPALIVE_SELF_TEST_RESET;
    case KeepAliveEvent::NamedByImageAlone: return MSG_KEEPALIVE_NAMED_BY_IMAGE_ALONE;
    case KeepAliveEvent::WaitFailed: return MSG_KEEPALIVE_WAIT_FAILED;
    }
    // Reached by a value that has no case above; it still gets a valid id, and the entry's text
    // comes from the line passed along with it.
    return MSG_KEEPALIVE_STOPPED;
}

unsigned short TypeFor(EventSeverity severity) {
    switch (severity) {
    case EventSeverity::Information: return EVENTLOG_INFORMATION_TYPE;
    case EventSeverity::Warning: return EVENTLOG_WARNING_TYPE;
    case EventSeverity::Error: return EVENTLOG_ERROR_TYPE;
    }
    // A severity without a case is logged as an error, so that it stands out rather than passes as
    // information.
    return EVENTLOG_ERROR_TYPE;
}

}  // namespace

// For StartFailed this gives MSG_KEEPALIVE_SERVICE_FAILED with whatever type SeverityOf's answer
// maps to.
EventLogEntryKind EventLogEntryFor(KeepAliveEvent event) { return {MessageFor(event), TypeFor(SeverityOf(event))}; }

EventLogEntryKind ServiceFailureEntry() { return {MSG_KEEPALIVE_SERVICE_FAILED, EVENTLOG_ERROR_TYPE}; }

}  // namespace cli
