// What a look at a program's windows found, and why a window check fails in
// words: one line each, as the console, the log, the event log and `status`
// show every check's reason.
#pragma once

#include <string>

#include "KeepAlive/Health/HealthCheck.h"

namespace cli {

enum class WindowState {
    Answering,   // every visible top-level window answered
    Hung,        // Windows calls a window hung (IsHungAppWindow)
    TimedOut,    // a window did not answer within the wait
    NoWindow,    // the program runs, with no visible top-level window
    NotRunning,  // no process of the program runs in the session
    Unlisted,    // the process list is unavailable, for `error`
};

struct WindowFinding {
    WindowState state = WindowState::Answering;
    unsigned long processId = 0;  // Hung, TimedOut: the window's process
    std::string title;            // Hung, TimedOut: the window's title, UTF-8
    unsigned long error = 0;      // Unlisted: the Windows error
};

// The check's verdict on `image` (hmi.exe) from what was found, waiting up
// to `timeoutSeconds` for each answer.
CheckResult WindowCheckResult(const std::string &image, const WindowFinding &finding, unsigned timeoutSeconds);

// "window 'Line 3' of hmi.exe (pid 4242) has not responded for 5 s", the
// title quoted as QuotedOneLineText quotes it.
std::string WindowNotRespondingText(const std::string &title, const std::string &image, unsigned long processId,
                                    unsigned seconds);
std::string WindowMissingText(const std::string &image);
std::string WindowProgramNotRunningText(const std::string &image);
std::string WindowsUnlistedText(const std::string &image, unsigned long error);
// The look itself did not end in time.
std::string WindowsNoAnswerText(const std::string &image, unsigned seconds);
// The service's side: its agent in the user's session did not answer, or could not start.
std::string AgentNoAnswerText(const std::string &image, unsigned seconds);
std::string AgentNotStartedText(const std::string &image, const std::string &why);

// The most bytes of a title that a reason carries (OneLineText), before its
// quotes: a window's program chose it.
const size_t kTitleLineBytes = 120;

}  // namespace cli
