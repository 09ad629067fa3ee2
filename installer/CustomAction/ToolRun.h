// Runs a program to its end and keeps what it wrote: how the installer asks
// the command-line tool for its judgement.
#pragma once

#include <string>

namespace installer {

struct ToolRun {
    bool started = false;
    bool finished = false;          // false: ended by the time limit
    unsigned long error = 0;        // why it did not start
    unsigned long exitCode = 0;
    std::string output;             // standard output and error, as written
};

// `commandLine` names the program first, quoted. Started without a window,
// with nothing on standard input; ended when it outlasts `timeoutMs`. Output
// beyond a pipe's buffer is not expected from a check and would count as a
// time-out.
ToolRun RunTool(const std::wstring &commandLine, unsigned long timeoutMs);

}  // namespace installer
