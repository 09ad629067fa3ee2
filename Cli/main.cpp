// Tarrow_WDT_Cli: the watchdog from scripts, remote shells and boot tasks.
#include <string>
#include <vector>

#include "Cli/CommandLine/CommandLine.h"
#include "Cli/Commands/DeviceCommands.h"
#include "Cli/Commands/DiagnoseCommand.h"
#include "Cli/Commands/SelfTestCommand.h"
#include "Cli/CommandLine/HelpText.h"
#include "Cli/Commands/KeepAliveMaintenanceCommand.h"
#include "Cli/Commands/KeepAliveStopCommand.h"
#include "KeepAlive/Run/KeepAliveRun.h"
#include "KeepAlive/Service/ServiceCommands.h"
#include "KeepAlive/Service/ServiceHost.h"
#include "KeepAlive/Session/SessionAgent.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace {

// Hands the parsed command to the one function that carries it out; what that returns becomes the
// exit status of the process.
int RunCommand(const cli::Command &command) {
    using cli::CommandKind;
    switch (command.kind) {
    case CommandKind::Help:
        cli::WriteOut(cli::HelpText(command.helpTopic));
        return cli::kExitSuccess;
    case CommandKind::Version: return cli::RunVersion();
    case CommandKind::Status: return cli::RunStatus(command);
    case CommandKind::History: return cli::RunHistory(command.json);
    // The five commands that change the watchdog share one function, which gets the whole command
    // so that it can tell them apart.
    case CommandKind::SetActive:
    case CommandKind::SetMode:
    case CommandKind::SetCounter:
    case CommandKind::Trigger:
    case CommandKind::Clear: return cli::RunChange(command);
    case CommandKind::KeepAlive: return cli::RunKeepAlive(command.keepAlive);
    case CommandKind::KeepAliveStop: return cli::RunKeepAliveStop();
    case CommandKind::KeepAliveMaintenance: return cli::RunKeepAliveMaintenance(command.maintenance);
    // Takes the options twice: as typed, for the command line the service stores, and as the
    // parsed plan.
    case CommandKind::ServiceInstall: return cli::RunServiceInstall(command.serviceOptions, command.keepAlive);
    case CommandKind::ServiceUninstall: return cli::RunServiceUninstall();
    case CommandKind::ServiceStop: return cli::RunServiceStop();
    case CommandKind::ServiceRun: return cli::RunServiceHost(command.keepAlive);
    // The options as service install would take them: an installer checks
    // them this way before it registers the service.
    case CommandKind::ServiceCheck: return cli::RunServiceCheck(command.keepAlive);
    case CommandKind::SessionAgent: return cli::RunSessionAgent(command.agentToken);
    case CommandKind::Diagnose: return cli::RunDiagnose(command.json);
    case CommandKind::SelfTest: return cli::RunSelfTest(command);
    }
    // The switch has no default, so a compiler can warn about a CommandKind without a case; one
    // that still gets here ends as a failure.
    return cli::kExitFailure;
}

}  // namespace

// The arguments as typed, in UTF-16: a name outside the ANSI code page stays whole.
int wmain(int argc, wchar_t **argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name, not an argument.
    for (int i = 1; i < argc; ++i) args.push_back(cli::Utf8(argv[i]));
    const cli::ParseResult parsed = cli::ParseCommandLine(args);
    // Parsing is finished before any command runs, so a mistake anywhere in the arguments ends
    // here with one error line and the bad-input status, and nothing has been carried out.
    if (!parsed.ok) {
        cli::WriteError(parsed.error);
        return cli::kExitBadInput;
    }
    return RunCommand(parsed.command);
}
