/*
 * Carries out the one-shot commands and turns their results into output and an exit code. Commands
 * that touch the board open a LibrarySession first and give up when it is not ready; history and
 * version need none. Library results pass through Explained before they are tested, and a failure
 * ends in ReportFailure. RunStatus gathers the owner record, the tick and the reset history before
 * it turns to the board, so that a failed read can still report them.
 */
#include "Cli/Commands/DeviceCommands.h"

#include <windows.h>

#include "Cli/CommandLine/ChangeMessages.h"
#include "Cli/CommandLine/HelpText.h"
#include "Cli/CommandLine/StatusReport.h"
#include "KeepAlive/Metrics/PrometheusText.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Published/JournalFiles.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/LibraryResult.h"
#include "ToolBase/System/LibrarySession.h"
#include "ToolBase/System/LibraryVersion.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/CliVersion.h"
#include "ToolBase/Texts/ExitCodes.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

// Message and exit code come from the same result, so the two cannot disagree.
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
    // A kind that is not a change reaches no library call and is reported as a failure.
    default: return WDT_ERROR_OUT_OF_RANGE;
    }
}

// What status knows: the board as read (when `state` is given), the
// keep-alive's owner page, the reset history.
MetricsSnapshot StatusMetrics(const WatchdogState *state, const KeepAliveOwner *running, unsigned long long nowTick,
                              const ResetHistory &resets) {
    MetricsSnapshot known;
    NoteResets(known, resets);
    known.version = TARROW_CLI_VERSION_TEXT;
    known.libraryVersion = LibraryVersionText();
    BoardReading board;
    // Without a state the board keeps its defaults and is not passed on below.
    if (state) {
        board.active = state->active;
        board.unit = state->mode;
        // RunStatus passes a state only after all four reads succeeded, so no failure code is
        // converted here.
        board.counter = static_cast<unsigned long long>(state->counter);
        board.timedOut = state->status == 1;
    }
    KeepAliveReading keepAlive;
    if (running) {
        keepAlive.running = true;
        keepAlive.responding = KeepAliveResponding(*running, nowTick);
        // A healthy flag left behind by a silent keep-alive must not count, so the metrics need
        // both; the JSON shows the two separately.
        keepAlive.healthy = running->healthy && keepAlive.responding;
        keepAlive.timeoutSeconds = running->timeoutSeconds;
        keepAlive.held = running->held;
        keepAlive.paused = running->paused;
        keepAlive.pausedUntilUnix = running->pausedUntilUnix;
    }
    // A null board tells "not read" apart from a board whose values really are zero.
    return WithReadings(known, state ? &board : nullptr, keepAlive);
}

}  // namespace

int RunStatus(const Command &command) {
    const bool json = command.json;
    KeepAliveOwner keepAlive;
    // The pointer refers to the local record above and doubles as the "is one running" flag; it
    // stays valid until this function returns.
    const KeepAliveOwner *running = ReadKeepAliveOwner(keepAlive) ? &keepAlive : nullptr;
    // One tick serves whichever output follows, on success and on failure.
    const unsigned long long now = GetTickCount64();
    const ResetHistory resets = ReadResetHistoryFile();
    // A board out of reach still leaves the keep-alive to tell about: a
    // service waiting for it says why. A scrape gets up 0.
    const auto fail = [&](int result) {
        // Metrics are written even on failure, while the exit code still reports it. With JSON
        // asked for, nothing but the failure message is written.
        if (command.prometheus) WriteOutLf(PrometheusText(StatusMetrics(nullptr, running, now, resets)));
        else if (!json && running) WriteOut("Keep-alive : " + KeepAliveStatusText(running, now) + "\n");
        return ReportFailure(result);
    };
    LibrarySession session;
    if (!session.Ready()) return fail(WDT_ERROR_NOT_READY);
    WatchdogState state;
    // Stop at the first failure: with no provider the later reads fail the same way.
    state.active = Explained(WDT_Get_Active());
    // The get calls return a value or a failure in the same int, so 0 and 1 are both good answers
    // and a comparison with WDT_SUCCESS would not do.
    if (IsFailureResult(state.active)) return fail(state.active);
    state.mode = Explained(WDT_Get_Count_Mode());
    if (IsFailureResult(state.mode)) return fail(state.mode);
    state.counter = Explained(WDT_Get_Counter());
    if (IsFailureResult(state.counter)) return fail(state.counter);
    state.status = Explained(WDT_Get_Status());
    if (IsFailureResult(state.status)) return fail(state.status);
    // Prometheus is tested first and wins if JSON is set too.
    if (command.prometheus) WriteOutLf(PrometheusText(StatusMetrics(&state, running, now, resets)));
    else WriteOut(json ? FormatStatusJson(state, running, now, resets) : FormatStatusLines(state, running, now, resets));
    return kExitSuccess;
}

int RunHistory(bool json) {
    // Starts as true, so the warning appears only if the reader clears it.
    bool known = true;
    const ResetHistory history = ReadResetHistoryFile(&known);
    // An unknown history adds a message but does not stop the command: what was read is still
    // printed and the exit code stays success.
    if (!known) WriteError(HistoryNotKnownText());
    if (json) {
        WriteOut(HistoryJson(history) + "\n");
        return kExitSuccess;
    }
    for (const std::string &line : HistoryLines(history)) WriteOut(line + "\n");
    return kExitSuccess;
}

int RunChange(const Command &command) {
    LibrarySession session;
    if (!session.Ready()) return ReportFailure(WDT_ERROR_NOT_READY);
    const int result = Explained(CallLibrary(command));
    // Change calls carry no value in their result, so anything but WDT_SUCCESS is a failure,
    // unlike the reads in RunStatus.
    if (result != WDT_SUCCESS) return ReportFailure(result);
    WriteOut(SuccessMessage(command.kind) + "\n");
    return kExitSuccess;
}

int RunVersion() {
    // Set to zero so that VersionText gets defined numbers even if the call fills in neither.
    int major = 0, minor = 0;
    WDT_Get_DLL_Version(&major, &minor);  // touches no port
    WriteOut(VersionText(major, minor));
    return kExitSuccess;
}

}  // namespace cli
