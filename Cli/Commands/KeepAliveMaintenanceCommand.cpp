/*
 * Passes a pause or resume request to AskKeepAlive and turns its answer into one message and an
 * exit status, where only a taken request counts as success.
 */
#include "Cli/Commands/KeepAliveMaintenanceCommand.h"

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Core/MaintenanceTexts.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

int RunKeepAliveMaintenance(const MaintenanceRequest &request) {
    KeepAliveOwner before = {}, after = {};
    switch (AskKeepAlive(request, kRequestWaitMs, before, after)) {
    case RequestResult::Taken:
        // A pause is described by the state after the request, a resume by whether the keep-alive
        // was held or paused before it.
        WriteOut((request.kind == MaintenanceKind::Pause ? PauseTakenText(after)
                                                         : ResumeTakenText(before.held || before.paused)) +
                 "\n");
        return kExitSuccess;
    case RequestResult::Refused:
        WriteError(RequestRefusedText(OwnerText(after.requestRefused)));
        return kExitFailure;
    case RequestResult::NotAnswered:
        WriteError(RequestNotAnsweredText(request.kind, kRequestWaitMs / 1000));
        return kExitFailure;
    case RequestResult::AccessDenied:
        WriteError(RequestDeniedText(request.kind));
        return kExitFailure;
    case RequestResult::NotRunning:
        // Shares the ending below the switch, so an unlisted result also ends as a failure.
        break;
    }
    WriteError(NoKeepAliveText());
    return kExitFailure;
}

}  // namespace cli
