// What the service and its agent in the user's session say to each other
// over the agent's pipe, as text: one question, one answer, a message each.
// The agent runs with the user's rights, so the service reads its answers
// as it reads anything from outside: strictly, and only facts, never words
// to pass on; the reasons are the service's own (WindowFinding.h).
#pragma once

#include <stddef.h>

#include <string>

#include "KeepAlive/Health/WindowFinding.h"

namespace cli {

// No question or answer is longer.
const size_t kAgentMessageBytes = 1024;

// The agent's command line names its pipe by a token of random hex digits.
const size_t kAgentTokenDigits = 32;
bool IsAgentToken(const std::string &token);
// "\\.\pipe\Tarrow_WDT_SessionAgent_<token>"
std::string AgentPipeName(const std::string &token);
// The command the service starts the agent with, after its program.
const char kAgentCommand[] = "session-agent";

// "window 4800 hmi.exe": look at hmi.exe's windows, waiting up to 4.8 s in
// all; the program may be named by its full path instead.
std::string AgentQuestion(const std::string &image, unsigned long timeoutMs);
// False for anything else, or a name that is a path but not a full one, or too long.
bool ReadAgentQuestion(const std::string &text, std::string &image, unsigned long &timeoutMs);

// "answering", "hung 4242 TITLE", "timedout 4242 TITLE", "nowindow", "notrunning", "unlisted 5".
std::string AgentAnswer(const WindowFinding &finding);
// False for anything else; a title comes back fit for a line (OneLineText).
bool ReadAgentAnswer(const std::string &text, WindowFinding &finding);

}  // namespace cli
