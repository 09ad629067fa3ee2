/*
 * Turns the typed options into one string that splits back into the same arguments, and picks out
 * of a plan the paths and commands that matter once a service runs it. The servicePath of a
 * check's kind in kCheckKinds says whether its target is a path, a command or neither, and both
 * CheckServicePaths and ElevatedCommands go by it. ServiceFiles builds on ElevatedCommands and
 * takes paths as they stand, so CheckServicePaths has to have passed before it.
 */
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"

#include <stddef.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/ServiceTexts/ServiceTexts.h"

namespace cli {

std::wstring QuoteArgument(const std::wstring &arg) {
    // An empty argument is quoted too: left bare it would vanish from the line, and the next would
    // take its place.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        // Held back until the next character shows what they stand before: for a\"b one is pending
        // at the quote, so 1 * 2 + 1 = 3 are written.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each becomes two, and
        // one more escapes the quote itself.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring ServiceCommandLine(const std::wstring &programPath, const std::vector<std::wstring> &options) {
    // A Windows path cannot hold a quote, and the program name takes no escapes.
    std::wstring line = L"\"" + programPath + L"\" service run";
    for (const std::wstring &option : options) line += L" " + QuoteArgument(option);
    return line;
}

// Stops at the first path that fails; `error` is left untouched when all pass.
bool CheckServicePaths(const KeepAlivePlan &plan, std::string &error) {
    for (const PlannedCheck &check : PlannedChecks(plan)) {
        const CheckKind &kind = kCheckKinds[check.kind];
        switch (kind.servicePath) {
        case ServicePath::Any: break;
        case ServicePath::FullTarget:
            if (IsFullPath(check.target)) break;
            error = NotFullPathText(kind.option, check.target);
            return false;
        case ServicePath::FullProgram:
            if (IsFullPath(CommandProgram(check.target))) break;
            error = NotFullProgramPathText(kind.option, check.target);
            return false;
        }
    }
    // The repairs' programs as the check commands' are: the service starts them.
    if (!plan.restartApp.empty() && !IsFullPath(CommandProgram(plan.restartApp))) {
        error = NotFullAppPathText(plan.restartApp);
        return false;
    }
    if (!plan.repairCommand.empty() && !IsFullPath(CommandProgram(plan.repairCommand))) {
        error = NotFullProgramPathText("--repair-command", plan.repairCommand);
        return false;
    }
    if (!plan.logFile.empty() && !IsFullPath(plan.logFile)) {
        error = NotFullPathText("--log", plan.logFile);
        return false;
    }
    if (!plan.metricsFile.empty() && !IsFullPath(plan.metricsFile)) {
        error = NotFullPathText("--metrics-file", plan.metricsFile);
        return false;
    }
    return true;
}

std::vector<ServiceFile> ServiceFiles(const KeepAlivePlan &plan, const std::string &programPath) {
    std::vector<ServiceFile> files;
    if (!plan.logFile.empty()) files.push_back({plan.logFile, true});
    if (!plan.metricsFile.empty()) files.push_back({plan.metricsFile, true});
    files.push_back({programPath, false});
    // Only the program's path is kept of each command, and a program named by two commands is
    // listed twice.
    for (const ServiceCommand &command : ElevatedCommands(plan))
        files.push_back({CommandProgram(command.command), false});
    return files;
}

std::vector<ServiceCommand> ElevatedCommands(const KeepAlivePlan &plan) {
    std::vector<ServiceCommand> commands;
    for (const PlannedCheck &check : PlannedChecks(plan))
        if (kCheckKinds[check.kind].servicePath == ServicePath::FullProgram)
            commands.push_back({kCheckKinds[check.kind].option, check.target});
    // --restart-app runs as the user logged on at the console: no more than that user may.
    if (!plan.repairCommand.empty()) commands.push_back({"--repair-command", plan.repairCommand});
    return commands;
}

}  // namespace cli
