// The agent itself: `Tarrow_WDT_Cli.exe session-agent TOKEN`, started by the
// service in the user's session as the user (SessionAgents.h). It connects
// to the pipe the token names, answers window questions one by one with a
// look at its desktop, and ends when the pipe does: with the service, or
// when the service lets it go. It answers nothing else and starts nothing.
#pragma once

#include <string>

namespace cli {

// The process's exit status: 0 when the pipe ended, 1 when it never came.
int RunSessionAgent(const std::string &token);

}  // namespace cli
