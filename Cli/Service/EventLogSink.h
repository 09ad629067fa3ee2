// The service's events in the Application event log, under the source
// registered at install.
#pragma once

#include <string>

#include "KeepAlive/KeepAlive.h"

namespace cli {

class EventLogSink : public KeepAliveEventSink {
public:
    EventLogSink();
    ~EventLogSink() override;
    EventLogSink(const EventLogSink &) = delete;
    EventLogSink &operator=(const EventLogSink &) = delete;

    void Report(KeepAliveEvent event, const std::string &line) override;

private:
    void *m_source;  // null when the log cannot be opened: events still reach --log
};

}  // namespace cli
