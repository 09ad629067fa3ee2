/*
 * Builds the messages of the service commands and the service host from fixed wording and the
 * values passed in; nothing is looked up, printed or kept here. Callers choose the function that
 * fits the outcome, and flags such as `trips` or `uninstalling` switch only part of a sentence.
 * The functions whose names end in Line add the line break themselves, while the others return
 * bare text. Shared pieces, Service() and PathFormHint(), keep the wording alike across messages.
 */
#include "KeepAlive/ServiceTexts/ServiceTexts.h"

#include "ToolBase/Texts/QuotedArgument.h"
#include "KeepAlive/ServiceTexts/ServiceIdentity.h"

namespace cli {

namespace {

std::string Service() { return std::string("service ") + kServiceNameText; }

}  // namespace

std::string NeedsAdministratorText(const std::string &command) {
    return command + " needs administrator rights; run it from an elevated command prompt";
}

// RunServiceHost says this when the dispatcher fails with ERROR_FAILED_SERVICE_CONTROLLER_CONNECT,
// which means that the service manager did not start the process.
std::string ServiceRunFromConsoleText() {
    return "service run is the entry point the service manager starts, not a console command; use "
           "service install to register the service, or keepalive to run the keep-alive in this console";
}

std::string NotFullPathText(const std::string &option, const std::string &path) {
    return option + " " + Quoted(path) +
           " is not a full path; the service starts in the system folder, so give one such as C:\\app\\alive";
}

// Quotes the whole command though only its program is at fault, so that the user finds the value
// as it was typed.
std::string NotFullProgramPathText(const std::string &option, const std::string &command) {
    return option + " " + Quoted(command) +
           " does not name its program by a full path; the service runs it as LocalSystem, so give one such as "
           "\"C:\\Windows\\System32\\cmd.exe\" /c ...";
}

std::string NotFullAppPathText(const std::string &command) {
    return "--restart-app " + Quoted(command) +
           " does not name its program by a full path; the service starts it in the user's session without a "
           "search, so give one such as \"C:\\HMI\\hmi.exe\"";
}

std::string ServiceCommandRefusedText(const std::string &option, const std::string &command, const std::string &problem) {
    return option + " " + Quoted(command) + ": " + problem;
}

// The hint needs a command without any quote and with a blank after its first word: C:\Program
// Files\HMI\hmi.exe has one at index 10 and gets it. Leading blanks are skipped, so they alone do
// not bring it. A blank before plain arguments brings it too, since it cannot be told from one
// inside the path.
std::string ServiceProgramNotFoundText(const std::string &option, const std::string &command, const std::string &why) {
    // Never a guess at which prefix of an unquoted path was meant.
    const bool unquotedBlank = command.find('"') == std::string::npos &&
                               command.find_first_of(" \t", command.find_first_not_of(" \t")) != std::string::npos;
    return ServiceCommandRefusedText(option, command, why) +
           (unquotedBlank ? "; a program path with blanks is quoted within the value, as in "
                            "\"\\\"C:\\Program Files\\HMI\\hmi.exe\\\" --kiosk\""
                          : "");
}

namespace {

// For messages about options being typed now; the texts on a stored check ask for a new install
// instead.
std::string PathFormHint(const std::string &option) {
    return "give the program's full path, as in " + option + " \"C:\\Program Files\\HMI\\hmi.exe\"";
}

}  // namespace

std::string NameAloneWarningText(const std::string &option, const std::string &name) {
    return "warning: " + option + " " + name + ": any user's program named " + name +
           " satisfies it, wherever it runs from; " + PathFormHint(option);
}

std::string NameAloneRefusedText(const std::string &option, const std::string &name) {
    return option + " " + name + ": any user's program named " + name +
           " could fail it, and the service would then repair or reset this machine; " + PathFormHint(option);
}

// `trips` tells the two dangers apart: a stranger's program can make the check fail, or can make
// it pass while the real one is gone.
std::string NameAloneStoredText(const std::string &option, const std::string &name, bool trips) {
    return option + " " + name + " names its program alone: any user's program named " + name +
           (trips ? " can trip it, and the service then repair or reset this machine" : " satisfies it") +
           "; install the service again with the program's full path";
}

// Does not filter: the caller passes only checks that name their program alone. They are listed in
// the order given, joined by commas.
std::string NameAloneSummaryText(const std::vector<PlannedCheck> &checks) {
    if (checks.empty()) return std::string();
    std::string named;
    // The std::string around the option is needed, as two character pointers cannot be added.
    for (const PlannedCheck &check : checks)
        named += (named.empty() ? "" : ", ") + std::string(kCheckKinds[check.kind].option) + " " + check.target;
    // "Can answer for" covers both kinds of check, those such a program satisfies and those it
    // trips.
    return "any user's program of the name can answer for " + named +
           "; install the service again with the programs' full paths";
}

// The two flags are independent, so there are four forms; the line break comes last to keep the
// hint about held names on the same line.
std::string ServiceInstalledLine(bool replaced, bool namesHeld) {
    return Service() + (replaced ? " has the new options and was restarted" : " installed and started") +
           (namesHeld ? "; stop it with the service manager (another program holds the keep-alive's names)" : "") +
           "\n";
}

std::string ServiceWaitingLine(const std::string &why) {
    return Service() + " runs but waits for the board: " + why + "; it arms the watchdog as soon as it can\n";
}

std::string ServiceRemovedLine() { return Service() + " stopped and removed\n"; }

// States the last write as a fact, so it fits only a stop that ended with status 0;
// ServiceStoppedWithErrorText is for the others.
std::string ServiceStoppedLine() { return Service() + " stopped, its last write made\n"; }

std::string ServiceNothingToStopLine() { return Service() + " is not installed: nothing to stop\n"; }

std::string ServiceNotInstalledText() { return Service() + " is not installed"; }

// `what` is a verb phrase that runs straight into the service's name: "connect to the service
// manager as" with error 5 gives "could not connect to the service manager as service
// Tarrow_WDT_KeepAlive (error 5)".
std::string ServiceCallFailedText(const std::string &what, unsigned long error) {
    return "could not " + what + " " + Service() + " (error " + std::to_string(error) + ")";
}

// `exitCode` is the status ReportState hands over in dwServiceSpecificExitCode; dwWin32ExitCode
// then holds only ERROR_SERVICE_SPECIFIC_ERROR and would tell the user nothing.
std::string ServiceDidNotStartText(unsigned long exitCode) {
    return Service() + " is installed but stopped at once with the keep-alive's status " +
           std::to_string(exitCode) + "; the Application event log says why";
}

// Takes whole seconds, not the milliseconds that Windows wait calls use.
std::string ServiceDidNotStopText(unsigned long seconds, bool uninstalling) {
    return Service() + " did not stop within " + std::to_string(seconds) + " s" +
           (uninstalling ? "; it was left installed" : "");
}

std::string ServiceStoppedWithErrorText(unsigned long exitCode, bool uninstalling) {
    return Service() + " stopped with the keep-alive's status " + std::to_string(exitCode) +
           ": it may not have written its last counter, and the watchdog may go on counting; " +
           (uninstalling ? "it was left installed, and " : "") + "the Application event log says why";
}

std::string ConsoleKeepAliveRunningText(unsigned long processId) {
    return "a console keep-alive (process " + std::to_string(processId) +
           ") holds the machine; stop it with keepalive stop before installing the service";
}

// ServiceMain sends this to the event log and returns before RunKeepAlive is called, which is why
// the text can say that the watchdog is not armed.
std::string ServiceHandlerFailedText(unsigned long error) {
    return "registering its control handler with the service manager failed (error " + std::to_string(error) +
           "), so the watchdog is not armed";
}

}  // namespace cli
