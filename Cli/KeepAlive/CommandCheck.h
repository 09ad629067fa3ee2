// A check command: run without a window or a shell of its own, output
// discarded, ended with all its children when the time-out passes.
#pragma once

#include <string>

namespace cli {

enum class CommandResult { Passed, Failed, TimedOut, NotStarted, Aborted };

struct CommandOutcome {
    CommandResult result;
    unsigned long exitCode;  // Failed
    std::string why;         // NotStarted
};

// Runs `command` and waits up to `timeoutMs` for it, or until one of
// `abortEvents` is signalled (a stop of the keep-alive), which ends it too.
CommandOutcome RunCheckCommand(const std::string &command, unsigned long timeoutMs, void *const *abortEvents,
                               unsigned long abortCount);

}  // namespace cli
