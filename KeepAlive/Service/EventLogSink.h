// The service's events in the Application event log, under the source
// registered at install.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveEvents.h"
#include "KeepAlive/Service/EventLogMessages.h"

namespace cli {

class EventLogSink : public KeepAliveEventSink {
public:
    EventLogSink();
    ~EventLogSink() override;
    EventLogSink(const EventLogSink &) = delete;
    EventLogSink &operator=(const EventLogSink &) = delete;

    void Report(KeepAliveEvent event, const std::string &line) override;
    // The service itself could not run, before any keep-alive event.
    void ReportFailure(const std::string &line);
    // The source that could not be opened, or the first event it refused.
    bool TakeFirstFailure(std::string &why) override;

private:
    void Write(const EventLogEntryKind &kind, const std::string &line);

    void *m_source;  // null when the log cannot be opened: events still reach --log
    std::string m_failure;  // the first, until taken
    bool m_failed = false;
};

}  // namespace cli
