/*
 * Classifies keep-alive events by severity from one constant table, so a report's seriousness is
 * decided in a single place. SeverityOf searches the table, and IsTrouble reduces its answer to a
 * yes or no for choosing the console stream. No state changes at run time, so neither function
 * depends on call order. A compile-time check ties the table's length to the enum.
 */
#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

namespace {

struct EventRow {
    KeepAliveEvent event;
    EventSeverity severity;
};

// In the enum's order.
const EventRow kEvents[] = {
    {KeepAliveEvent::Started, EventSeverity::Information},
    {KeepAliveEvent::CheckFailing, EventSeverity::Warning},
    {KeepAliveEvent::ChecksPassing, EventSeverity::Information},
    {KeepAliveEvent::RefreshFailed, EventSeverity::Warning},
    {KeepAliveEvent::RefreshWorks, EventSeverity::Information},
    {KeepAliveEvent::PlanChanged, EventSeverity::Warning},
    {KeepAliveEvent::Stopped, EventSeverity::Information},
    {KeepAliveEvent::StopFailed, EventSeverity::Error},
    {KeepAliveEvent::WaitingForBoard, EventSeverity::Warning},
    {KeepAliveEvent::StartFailed, EventSeverity::Error},
    {KeepAliveEvent::LogUnavailable, EventSeverity::Warning},
    {KeepAliveEvent::NamesHeld, EventSeverity::Warning},
    {KeepAliveEvent::WatchdogReset, EventSeverity::Warning},
    {KeepAliveEvent::RecordsUnavailable, EventSeverity::Warning},
    {KeepAliveEvent::MetricsUnavailable, EventSeverity::Warning},
    {KeepAliveEvent::BusWaited, EventSeverity::Warning},
    {KeepAliveEvent::BusHeldPastRefresh, EventSeverity::Warning},
    {KeepAliveEvent::ResetNotRecorded, EventSeverity::Warning},
    {KeepAliveEvent::HistoryMovedAside, EventSeverity::Warning},
    {KeepAliveEvent::LogWorks, EventSeverity::Information},
    {KeepAliveEvent::LogNotRotated, EventSeverity::Warning},
    {KeepAliveEvent::PlanNotRestored, EventSeverity::Warning},
    {KeepAliveEvent::PlanHoldsAgain, EventSeverity::Information},
    {KeepAliveEvent::EventLogUnavailable, EventSeverity::Warning},
    // The machine is less protected while held or paused: operators filter on it.
    {KeepAliveEvent::Held, EventSeverity::Warning},
    {KeepAliveEvent::HoldEnded, EventSeverity::Information},
    {KeepAliveEvent::Paused, EventSeverity::Warning},
    {KeepAliveEvent::PauseEnded, EventSeverity::Information},
    {KeepAliveEvent::RequestRefused, EventSeverity::Warning},
    {KeepAliveEvent::RepairStarted, EventSeverity::Warning},
    {KeepAliveEvent::RepairWorked, EventSeverity::Information},
    {KeepAliveEvent::RepairFailed, EventSeverity::Warning},
    {KeepAliveEvent::RepairsUsedUp, EventSeverity::Error},
    {KeepAliveEvent::RestartAsked, EventSeverity::Error},
    {KeepAliveEvent::RestartRefused, EventSeverity::Error},
    {KeepAliveEvent::SelfTestReset, EventSeverity::Information},
    {KeepAliveEvent::NamedByImageAlone, EventSeverity::Warning},
    {KeepAliveEvent::WaitFailed, EventSeverity::Error},
};
// Compares lengths only. The count is WaitFailed + 1, so an event inserted before WaitFailed stops
// the build until a row is added; one appended after it needs kKeepAliveEventCount moved to the
// new last event as well.
static_assert(sizeof kEvents / sizeof kEvents[0] == kKeepAliveEventCount, "every keep-alive event needs a row");

}  // namespace

// Matches on the stored event, not on the position in the table, so a row out of order still gives
// the right severity.
EventSeverity SeverityOf(KeepAliveEvent event) {
    for (const EventRow &row : kEvents)
        if (row.event == event) return row.severity;
    // Error is the loud choice: an event without a row would count as trouble in IsTrouble instead
    // of passing as information.
    return EventSeverity::Error;  // unreachable while every event has its row
}

// Warning and Error both count: Held (Warning) gives true, HoldEnded (Information) gives false.
bool IsTrouble(KeepAliveEvent event) { return SeverityOf(event) != EventSeverity::Information; }

}  // namespace cli
