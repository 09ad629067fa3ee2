// The command line as data: parsed completely and checked before the tool
// touches the board, so bad input never reaches a port.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Core/Maintenance.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

enum class CommandKind {
    Help,
    Version,
    Status,
    History,
    SetActive,
    SetMode,
    SetCounter,
    Trigger,
    Clear,
    KeepAlive,
    KeepAliveStop,
    KeepAliveMaintenance,  // keepalive pause or resume
    ServiceInstall,
    ServiceUninstall,
    ServiceStop,
    ServiceRun,
    ServiceCheck,
    SessionAgent,  // the service's agent in the user's session; not a command for people
    Diagnose,
    SelfTest,
};

enum class HelpTopic { General, Status, History, Set, Trigger, Clear, KeepAlive, Service, Diagnose, SelfTest };

struct Command {
    CommandKind kind = CommandKind::Help;
    HelpTopic helpTopic = HelpTopic::General;
    bool json = false;        // status, history and diagnose
    bool yes = false;         // selftest: no question asked
    bool prometheus = false;  // status only
    int value = 0;      // SetActive and SetMode 0 or 1, SetCounter 0..255
    KeepAlivePlan keepAlive = {};
    MaintenanceRequest maintenance;  // KeepAliveMaintenance
    std::vector<std::string> serviceOptions;  // ServiceInstall: the keep-alive options as typed
    std::string agentToken;                   // SessionAgent: what names its pipe
};

struct ParseResult {
    bool ok = false;
    Command command;
    std::string error;  // one line: what was wrong and what is accepted
};

// `args` excludes the program name.
ParseResult ParseCommandLine(const std::vector<std::string> &args);

}  // namespace cli
