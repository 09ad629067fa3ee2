// The command line the service manager stores and starts: the program and
// the keep-alive options, each quoted so that it reads back exactly as given.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "ToolBase/Texts/FullPath.h"

namespace cli {

// `arg` as one argument under the Windows argv rules (CommandLineToArgvW and
// the C runtime): quoted when it is empty or holds blanks or quotes, with the
// backslashes before a quote, and before the closing quote, doubled.
std::wstring QuoteArgument(const std::wstring &arg);

// "<program>" service run <options...>; the program always quoted, so a path
// with blanks cannot be read as a shorter program followed by arguments.
std::wstring ServiceCommandLine(const std::wstring &programPath, const std::vector<std::wstring> &options);

// Every file the plan names (heartbeat files, --log, the program of each
// check command, of --restart-app and of --repair-command) is a full path; otherwise `error` names the first that is
// not. The service runs as LocalSystem: a check program found through the
// search path could be one that any user put in a folder of it.
bool CheckServicePaths(const KeepAlivePlan &plan, std::string &error);

// A command the service runs as LocalSystem, with the option that gave it.
struct ServiceCommand {
    const char *option;  // "--check-command"
    std::string command;
};
// Each check command and --repair-command: what they name is judged as
// their programs are (--restart-app runs as the user at the console).
std::vector<ServiceCommand> ElevatedCommands(const KeepAlivePlan &plan);

// A file whose folder the service must be able to trust: users who can change
// that folder could redirect what the service writes as LocalSystem, or
// replace what it starts.
struct ServiceFile {
    std::string path;  // full, as CheckServicePaths requires
    // Written by the keep-alive (--log, --metrics-file): it makes a missing
    // folder with the administrators' access list, and judges it before it
    // writes there. A missing folder of a program is judged by the one above
    // it, where it would be made.
    bool written;
};
// The --log file, the --metrics-file, the service's own program, the
// program of each check command and of --repair-command, which the service
// runs as LocalSystem (--restart-app runs as the user at the console). A check program is named by its full path
// (CheckServicePaths), and the search for it (SearchPathW, adding ".exe"
// when it has no extension) finds it in that path's own folder.
std::vector<ServiceFile> ServiceFiles(const KeepAlivePlan &plan, const std::string &programPath);

}  // namespace cli
