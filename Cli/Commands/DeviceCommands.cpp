#include "Commands/DeviceCommands.h"

#include <windows.h>

#include "Commands/ChangeMessages.h"
#include "Commands/HelpText.h"
#include "Commands/StatusReport.h"
#include "KeepAlive/Run/KeepAliveInstance.h"
#include "System/ConsoleOutput.h"
#include "System/LibraryResult.h"
#include "System/LibrarySession.h"
#include "Tarrow_WDT.h"
#include "Texts/ExitCodes.h"
#include "Texts/ResultMessages.h"

namespace cli {

namespace {

int ReportFailure(int result) {
    WriteError(FailureMessage(result));
    return ExitCodeForFailure(result);
}

int CallLibrary(const Command &command) {
    switch (command.kind) {
    case CommandKind::SetActive: return WDT_Set_Active(command.value);
    case CommandKind::SetMode: return WDT_Set_Count_Mode(command.value);
    case CommandKind::SetCounter: return WDT_Set_Counter(command.value);
    case CommandKind::Trigger: return WDT_Set_Trigger();
    case CommandKind::Clear: return WDT_Set_Status_Clear();
    default: return WDT_ERROR_OUT_OF_RANGE;
    }
}

}  // namespace

int RunStatus(bool json) {
    KeepAliveOwner keepAlive;
    const KeepAliveOwner *running = ReadKeepAliveOwner(keepAlive) ? &keepAlive : nullptr;
    const unsigned long long now = GetTickCount64();
    // A board out of reach still leaves the keep-alive to tell about: a
    // service waiting for it says why.
    const auto fail = [&](int result) {
        if (!json && running) WriteOut("Keep-alive : " + KeepAliveStatusText(running, now) + "\n");
        return ReportFailure(result);
    };
    LibrarySession session;
    if (!session.Ready()) return fail(WDT_ERROR_NOT_READY);
    WatchdogState state;
    // Stop at the first failure: with no provider the later reads fail the same way.
    state.active = Explained(WDT_Get_Active());
    if (IsFailureResult(state.active)) return fail(state.active);
    state.mode = Explained(WDT_Get_Count_Mode());
    if (IsFailureResult(state.mode)) return fail(state.mode);
    state.counter = Explained(WDT_Get_Counter());
    if (IsFailureResult(state.counter)) return fail(state.counter);
    state.status = Explained(WDT_Get_Status());
    if (IsFailureResult(state.status)) return fail(state.status);
    WriteOut(json ? FormatStatusJson(state, running, now) : FormatStatusLines(state, running, now));
    return kExitSuccess;
}

int RunChange(const Command &command) {
    LibrarySession session;
    if (!session.Ready()) return ReportFailure(WDT_ERROR_NOT_READY);
    const int result = Explained(CallLibrary(command));
    if (result != WDT_SUCCESS) return ReportFailure(result);
    WriteOut(SuccessMessage(command.kind) + "\n");
    return kExitSuccess;
}

int RunVersion() {
    int major = 0, minor = 0;
    WDT_Get_DLL_Version(&major, &minor);  // touches no port
    WriteOut(VersionText(major, minor));
    return kExitSuccess;
}

}  // namespace cli
