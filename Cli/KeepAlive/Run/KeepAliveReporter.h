// Where a run's events go: the console, or the --log file with a time stamp,
// and the host's extra sink (the service's event log) besides.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

class KeepAliveReporter : public KeepAliveEventSink {
public:
    KeepAliveReporter(const std::string &logFile, KeepAliveEventSink *extraSink);
    ~KeepAliveReporter() override;
    KeepAliveReporter(const KeepAliveReporter &) = delete;
    KeepAliveReporter &operator=(const KeepAliveReporter &) = delete;

    // Opens the log file for appending, when there is one; false with `error` when it cannot be.
    bool Open(std::string &error);
    // On the console, trouble goes to standard error.
    void Report(KeepAliveEvent event, const std::string &line) override;

private:
    std::string m_logFile;
    KeepAliveEventSink *m_extraSink;
    void *m_log;
};

}  // namespace cli
