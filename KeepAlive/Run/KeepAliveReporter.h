// Where a run's events go: the console, or the --log file with a time stamp,
// and the host's extra sink (the service's event log) besides. It may block
// on a slow console or share: the run puts an EventQueue in front of it.
#pragma once

#include <mutex>
#include <string>

#include "KeepAlive/Core/KeepAliveEvents.h"

namespace cli {

enum class LogStart {
    Ready,           // no log, or one that can be written
    CannotOpen,      // the log or its folder cannot be made
    UsersCanChange,  // the log's folder is one users can change: nothing is written there
};

class KeepAliveReporter : public KeepAliveEventSink {
public:
    // `logMaxBytes`: the log is moved to FILE.1 (replacing it) before it would grow beyond this.
    KeepAliveReporter(const std::string &logFile, unsigned long long logMaxBytes, KeepAliveEventSink *extraSink);

    // Whether the log can be written: its missing folders are made, and with
    // `asAdministrator` made with the administrators' access list, and the
    // log's folder is judged before anything is written there. Otherwise
    // `problem` says why not.
    LogStart Open(bool asAdministrator, std::string &problem);
    // Goes on without the log file: its lines go where they would without --log.
    void DropLog() { m_logFile.clear(); }
    // The log is opened for each line, so that one renamed or deleted
    // meanwhile gets a new file; one that stops taking lines is said once,
    // tried again with each line, and said once more when it takes them
    // again. On the console, trouble goes to standard error.
    void Report(KeepAliveEvent event, const std::string &line) override;
    // Why the extra sink failed, once it has: for the owner page, read from
    // the rounds' thread while lines are written on another.
    std::string ExtraSinkProblem() const;

private:
    enum class Rotation { NotNeeded, Rotated, Failed };
    bool WriteToLog(const std::string &line);
    // Makes room for `adding` bytes when the log open as `file` would outgrow
    // its size. Failed: it could not be moved aside (`error`), and was emptied
    // instead, or not either (`truncateError`, 0 when it was).
    Rotation MakeRoom(void *file, unsigned long long adding, unsigned long &error, unsigned long &truncateError);
    void SayLogStopped(unsigned long error);
    // Said once, on the log or the console: never to the sink that failed.
    void SayExtraSinkFailed(const std::string &problem);
    void ToConsole(KeepAliveEvent event, const std::string &line);

    std::string m_logFile;
    std::wstring m_wideLog;
    unsigned long long m_logMaxBytes;
    KeepAliveEventSink *m_extraSink;
    bool m_logTakesLines = true;      // false from a line it refused until one it takes
    bool m_rotationFailureSaid = false;  // until a rotation works again
    mutable std::mutex m_problemLock;
    std::string m_extraSinkProblem;
};

}  // namespace cli
