// Where a run's events go: the console, or the --log file with a time stamp,
// and the host's extra sink (the service's event log) besides.
#pragma once

#include <string>

#include "KeepAlive.h"

namespace cli {

class KeepAliveReporter {
public:
    KeepAliveReporter(const std::string &logFile, KeepAliveEventSink *extraSink);
    ~KeepAliveReporter();
    KeepAliveReporter(const KeepAliveReporter &) = delete;
    KeepAliveReporter &operator=(const KeepAliveReporter &) = delete;

    // Opens the log file for appending, when there is one; false with `error` when it cannot be.
    bool Open(std::string &error);
    // On the console, trouble goes to standard error: a failing check, a failed
    // refresh, a changed watchdog, or `failed` for a stop that could not leave
    // the board as planned.
    void Report(KeepAliveEvent event, const std::string &line, bool failed = false);

private:
    std::string m_logFile;
    KeepAliveEventSink *m_extraSink;
    void *m_log;
};

}  // namespace cli
