/*
 * Sorts events into trouble and ordinary news, naming each one without a default so that a
 * compiler can warn about an unlisted addition.
 */
#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

bool IsTrouble(KeepAliveEvent event) {
    switch (event) {
    case KeepAliveEvent::CheckFailing:
    case KeepAliveEvent::RefreshFailed:
    case KeepAliveEvent::PlanChanged:
    case KeepAliveEvent::StopFailed: return true;
    case KeepAliveEvent::Started:
    case KeepAliveEvent::ChecksPassing:
    case KeepAliveEvent::RefreshWorks:
    case KeepAliveEvent::Stopped: break;
    }
    return false;
}

}  // namespace cli
