// Where a run's events go: the console, or the --log file with a time stamp,
// and the host's extra sink (the service's event log) besides. It may block
// on a slow console or share: the run puts an EventQueue in front of it.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

class KeepAliveReporter : public KeepAliveEventSink {
public:
    // `logMaxBytes`: the log is moved to FILE.1 (replacing it) before it would grow beyond this.
    KeepAliveReporter(const std::string &logFile, unsigned long long logMaxBytes, KeepAliveEventSink *extraSink);

    // Whether the log can be written: its folder is made when missing. False
    // with `error` when it cannot be.
    bool Open(std::string &error);
    // Goes on without the log file: its lines go where they would without --log.
    void DropLog() { m_logFile.clear(); }
    // The log is opened for each line, so that one renamed or deleted
    // meanwhile gets a new file. On the console, trouble goes to standard error.
    void Report(KeepAliveEvent event, const std::string &line) override;

private:
    bool Append(const std::string &text);

    std::string m_logFile;
    std::wstring m_wideLog;
    unsigned long long m_logMaxBytes;
    KeepAliveEventSink *m_extraSink;
};

}  // namespace cli
