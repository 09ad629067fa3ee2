// Which message of the program's message table, and which event type, each
// keep-alive event is written to the Application event log with.
#pragma once

#include "KeepAlive/KeepAlive.h"

namespace cli {

struct EventLogEntryKind {
    unsigned long messageId;  // from KeepAliveMessages.mc
    unsigned short type;      // EVENTLOG_INFORMATION_TYPE or EVENTLOG_WARNING_TYPE
};

EventLogEntryKind EventLogEntryFor(KeepAliveEvent event);

}  // namespace cli
