// What the installer says of the command-line tool's runs: when it refuses
// KEEPALIVE or cannot judge it, and when it cannot stop the service cleanly.
// Plain text, apart from the Windows Installer calls that carry it; the
// tool's own words are decoded here, once.
#pragma once

#include <string>

#include "ToolRun.h"

namespace installer {

// True when the tool ran to its end with status 0.
bool Succeeded(const ToolRun &run);

// The tool writes UTF-8 to a pipe, whatever the code pages.
std::wstring ToolText(const std::string &utf8);

// One line for the install log and the administrator: the tool's own
// message when it gave one, else what happened to it. `timeoutSeconds` is
// the limit the run had.
std::wstring CheckFailureText(const ToolRun &run, unsigned long timeoutSeconds);
// The same for `service stop` before an uninstall, which then fails.
std::wstring StopFailureText(const ToolRun &run, unsigned long timeoutSeconds);

}  // namespace installer
