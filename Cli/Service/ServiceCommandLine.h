// The command line the service manager stores and starts: the program and
// the keep-alive options, each quoted so that it reads back exactly as given.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// `arg` as one argument under the Windows argv rules (CommandLineToArgvW and
// the C runtime): quoted when it is empty or holds blanks or quotes, with the
// backslashes before a quote, and before the closing quote, doubled.
std::wstring QuoteArgument(const std::wstring &arg);

// "<program>" service run <options...>; the program always quoted, so a path
// with blanks cannot be read as a shorter program followed by arguments.
std::wstring ServiceCommandLine(const std::wstring &programPath, const std::vector<std::wstring> &options);

// A drive-letter path ("C:\..." or "C:/...") or a UNC path ("\\server\...").
// The service starts in the system folder, so relative paths would name
// files elsewhere than where the installer meant.
bool IsFullPath(const std::string &path);

// Every file the plan names (heartbeat files, --log, the program of each
// check command) is a full path; otherwise `error` names the first that is
// not. The service runs as LocalSystem: a check program found through the
// search path could be one that any user put in a folder of it.
bool CheckServicePaths(const KeepAlivePlan &plan, std::string &error);

}  // namespace cli
