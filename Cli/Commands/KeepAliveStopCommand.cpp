/*
 * Ends the running keep-alive through StopKeepAlive and maps each result to one message and an
 * exit status.
 */
#include "Cli/Commands/KeepAliveStopCommand.h"

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

int RunKeepAliveStop() {
    KeepAliveOwner owner;
    switch (StopKeepAlive(kStopWaitMs, owner)) {
    case StopResult::Stopped:
        WriteOut(KeepAliveEndedLine(owner));
        return kExitSuccess;
    // Fails although the stop was acted on, and hands over the leave result so that the text can
    // say why.
    case StopResult::NotLeftAsPlanned:
        WriteError(KeepAliveNotLeftText(owner, owner.leftResult));
        return kExitFailure;
    // Succeeds on the request alone: here the message claims only that the stop was asked for, not
    // that the keep-alive ended.
    case StopResult::Requested:
        WriteOut("asked the keep-alive to stop\n");
        return kExitSuccess;
    case StopResult::StillRunning:
        WriteError(KeepAliveNotEndedText(owner, kStopWaitMs / 1000));
        return kExitFailure;
    case StopResult::AccessDenied:
        WriteError("not allowed to stop the running keep-alive: only administrators may; nothing was changed, "
                   "run it from an elevated prompt");
        return kExitFailure;
    case StopResult::NotRunning:
        break;
    }
    WriteError(NoKeepAliveText());
    return kExitFailure;
}

}  // namespace cli
