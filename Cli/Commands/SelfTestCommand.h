// selftest --reset: the refusals that need the machine (a running
// keep-alive, no terminal to ask), the question, then the self-test on the
// library and the system clock (KeepAlive/SelfTest/SelfTest.h).
#pragma once

#include "Cli/CommandLine/CommandLine.h"

namespace cli {

// The exit status: returns only when the machine kept running, or was never armed.
int RunSelfTest(const Command &command);

}  // namespace cli
