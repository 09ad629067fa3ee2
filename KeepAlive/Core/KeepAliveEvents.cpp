#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

bool IsTrouble(KeepAliveEvent event) {
    switch (event) {
    case KeepAliveEvent::CheckFailing:
    case KeepAliveEvent::RefreshFailed:
    case KeepAliveEvent::PlanChanged:
    case KeepAliveEvent::StopFailed:
    case KeepAliveEvent::WaitingForBoard:
    case KeepAliveEvent::StartFailed:
    case KeepAliveEvent::LogUnavailable:
    case KeepAliveEvent::NamesHeld:
    case KeepAliveEvent::WatchdogReset:
    case KeepAliveEvent::RecordsUnavailable:
    case KeepAliveEvent::MetricsUnavailable:
    case KeepAliveEvent::ResetNotRecorded:
    case KeepAliveEvent::HistoryMovedAside:
    case KeepAliveEvent::BusWaited:
    case KeepAliveEvent::BusHeldPastRefresh:
    case KeepAliveEvent::LogNotRotated: return true;
    case KeepAliveEvent::Started:
    case KeepAliveEvent::ChecksPassing:
    case KeepAliveEvent::RefreshWorks:
    case KeepAliveEvent::LogWorks:
    case KeepAliveEvent::Stopped: break;
    }
    return false;
}

}  // namespace cli
