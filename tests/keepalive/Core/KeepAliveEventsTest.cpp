// The severity table: the console's stream follows from it, and every
// event's severity is the one operators filter on.
#include <gtest/gtest.h>

#include "KeepAlive/Core/KeepAliveEvents.h"

namespace {

using cli::EventSeverity;
using cli::KeepAliveEvent;

TEST(KeepAliveEvents, EverySeverityAsOperatorsFilterOnIt) {
    const struct {
        KeepAliveEvent event;
        EventSeverity severity;
    } cases[] = {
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
        {KeepAliveEvent::Held, EventSeverity::Warning},
        {KeepAliveEvent::HoldEnded, EventSeverity::Information},
        {KeepAliveEvent::Paused, EventSeverity::Warning},
        {KeepAliveEvent::PauseEnded, EventSeverity::Information},
        {KeepAliveEvent::RequestRefused, EventSeverity::Warning},
        // A repair starting means a check failed; its end either way is news, a failed one a warning.
        {KeepAliveEvent::RepairStarted, EventSeverity::Warning},
        {KeepAliveEvent::RepairWorked, EventSeverity::Information},
        {KeepAliveEvent::RepairFailed, EventSeverity::Warning},
        // The machine is about to go down either way.
        {KeepAliveEvent::RepairsUsedUp, EventSeverity::Error},
        {KeepAliveEvent::RestartAsked, EventSeverity::Error},
        {KeepAliveEvent::RestartRefused, EventSeverity::Error},
        // The reset the self-test asked for: news, not trouble.
        {KeepAliveEvent::SelfTestReset, EventSeverity::Information},
        // Any user's program may stand in for the application: the operator should know.
        {KeepAliveEvent::NamedByImageAlone, EventSeverity::Warning},
        // It goes on feeding, but a stop may go unheard.
        {KeepAliveEvent::WaitFailed, EventSeverity::Error},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], cli::kKeepAliveEventCount);
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        EXPECT_EQ(cli::SeverityOf(c.event), c.severity);
        // Warnings and errors go to standard error, information to standard output.
        EXPECT_EQ(cli::IsTrouble(c.event), c.severity != EventSeverity::Information);
    }
}

}  // namespace
