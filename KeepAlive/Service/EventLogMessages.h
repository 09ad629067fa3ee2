// Which message of the program's message table, and which event type, each
// keep-alive event is written to the Application event log with.
#pragma once

#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

struct EventLogEntryKind {
    unsigned long messageId;  // from KeepAliveMessages.mc
    unsigned short type;      // EVENTLOG_INFORMATION_TYPE, EVENTLOG_WARNING_TYPE or EVENTLOG_ERROR_TYPE
};

EventLogEntryKind EventLogEntryFor(KeepAliveEvent event);
// The service could not run at all.
EventLogEntryKind ServiceFailureEntry();

}  // namespace cli
