// What the installer says when the tool refuses KEEPALIVE or cannot judge
// it: plain text, apart from the Windows Installer calls that carry it.
#pragma once

#include <string>

#include "ToolRun.h"

namespace installer {

// True when the tool ran to its end and accepted the options.
bool CheckPassed(const ToolRun &run);

// One line for the install log and the administrator: the tool's own
// message when it gave one, else what happened to it. `timeoutSeconds` is
// the limit the run had.
std::string CheckFailureText(const ToolRun &run, unsigned long timeoutSeconds);

}  // namespace installer
