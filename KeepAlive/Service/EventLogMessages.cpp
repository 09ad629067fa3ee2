#include "KeepAlive/Service/EventLogMessages.h"

#include <windows.h>

#include "KeepAliveMessages.h"

namespace cli {

EventLogEntryKind EventLogEntryFor(KeepAliveEvent event) {
    switch (event) {
    case KeepAliveEvent::Started: return {MSG_KEEPALIVE_STARTED, EVENTLOG_INFORMATION_TYPE};
    case KeepAliveEvent::CheckFailing: return {MSG_KEEPALIVE_CHECK_FAILING, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::ChecksPassing: return {MSG_KEEPALIVE_CHECKS_PASSING, EVENTLOG_INFORMATION_TYPE};
    case KeepAliveEvent::RefreshFailed: return {MSG_KEEPALIVE_REFRESH_FAILED, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::RefreshWorks: return {MSG_KEEPALIVE_REFRESH_WORKS, EVENTLOG_INFORMATION_TYPE};
    case KeepAliveEvent::PlanChanged: return {MSG_KEEPALIVE_PLAN_CHANGED, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::Stopped: return {MSG_KEEPALIVE_STOPPED, EVENTLOG_INFORMATION_TYPE};
    case KeepAliveEvent::StopFailed: return {MSG_KEEPALIVE_STOP_FAILED, EVENTLOG_ERROR_TYPE};
    case KeepAliveEvent::WaitingForBoard: return {MSG_KEEPALIVE_WAITING, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::StartFailed: return ServiceFailureEntry();
    case KeepAliveEvent::LogUnavailable: return {MSG_KEEPALIVE_LOG_UNAVAILABLE, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::NamesHeld: return {MSG_KEEPALIVE_NAMES_HELD, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::WatchdogReset: return {MSG_KEEPALIVE_WATCHDOG_RESET, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::RecordsUnavailable: return {MSG_KEEPALIVE_RECORDS_UNAVAILABLE, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::MetricsUnavailable: return {MSG_KEEPALIVE_METRICS_UNAVAILABLE, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::ResetNotRecorded: return {MSG_KEEPALIVE_RESET_NOT_RECORDED, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::HistoryMovedAside: return {MSG_KEEPALIVE_HISTORY_MOVED_ASIDE, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::BusWaited: return {MSG_KEEPALIVE_BUS_WAITED, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::BusHeldPastRefresh: return {MSG_KEEPALIVE_BUS_HELD, EVENTLOG_WARNING_TYPE};
    case KeepAliveEvent::LogWorks: return {MSG_KEEPALIVE_LOG_WORKS, EVENTLOG_INFORMATION_TYPE};
    case KeepAliveEvent::LogNotRotated: return {MSG_KEEPALIVE_LOG_NOT_ROTATED, EVENTLOG_WARNING_TYPE};
    }
    return {MSG_KEEPALIVE_STOPPED, EVENTLOG_INFORMATION_TYPE};
}

EventLogEntryKind ServiceFailureEntry() { return {MSG_KEEPALIVE_SERVICE_FAILED, EVENTLOG_ERROR_TYPE}; }

}  // namespace cli
