/*
 * Runs the self-test behind a row of gates, each returning its own exit status before the next is
 * tried. A running keep-alive, a missing way to confirm, a library session that is not ready and a
 * failed Check all end the command before the question is asked. Only then does the warning
 * appear, and Run follows once the user agrees or --yes was given.
 */
#include "Cli/Commands/SelfTestCommand.h"

#include <windows.h>

#include "KeepAlive/Published/JournalFiles.h"
#include "KeepAlive/Published/KeepAliveInstance.h"
#include "KeepAlive/Run/LibraryBoard.h"
#include "KeepAlive/Run/StopRequests.h"
#include "KeepAlive/Run/SystemClock.h"
#include "KeepAlive/SelfTest/SelfTest.h"
#include "KeepAlive/SelfTest/SelfTestTexts.h"
#include "ToolBase/System/ConsoleOutput.h"
#include "ToolBase/System/LibrarySession.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ExitCodes.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

// A console to ask on: a pipe, a file or NUL cannot say yes.
bool InputIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}

// Takes at most 63 characters, and a failed read gives an empty answer. The console does not
// terminate the buffer, so the text is built from the count it returned.
std::string ReadAnswer() {
    wchar_t buffer[64];
    DWORD read = 0;
    if (!ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer / sizeof buffer[0] - 1, &read, nullptr))
        return std::string();
    return Utf8(std::wstring(buffer, read));
}

}  // namespace

int RunSelfTest(const Command &command) {
    KeepAliveOwner running = {};
    if (ReadKeepAliveOwner(running)) {
        WriteError(SelfTestKeepAliveRunningText(running.processId, running.service));
        return kExitKeepAliveRunning;
    }
    const bool console = InputIsConsole();
    // The console matters only when the question will be asked; with --yes, redirected input is
    // accepted.
    if (!command.yes && !console) {
        WriteError(SelfTestNeedsYesText());
        return kExitBadInput;
    }
    LibrarySession session;
    if (!session.Ready()) {
        WriteError(FailureMessage(WDT_ERROR_NOT_READY));
        return ExitCodeForFailure(WDT_ERROR_NOT_READY);
    }
    // Ctrl+C or closing the console ends the wait: counter 0 is written before the process ends.
    Handle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Handle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The clock is given this array and its length, so the array is declared first and outlives
    // it.
    void *const stops[] = {stop.Get()};
    SystemClock clock({stops, 1});
    LibraryBoard board;
    JournalFiles records;
    SelfTest test({board, clock, records, [](const std::string &line) { WriteOut(line + "\n"); },
                   [](const std::string &line) { WriteError(line); }});
    const int checked = test.Check();
    if (checked != kExitSuccess) return checked;

    WriteOut(SelfTestWarningText());
    if (!command.yes) {
        WriteOut(SelfTestQuestionText());
        if (!SelfTestConfirmed(ReadAnswer())) {
            WriteOut(SelfTestDeclinedText() + "\n");
            return kExitBadInput;
        }
    }
    // Comes after the question, so both events are handed over only when a run really follows;
    // finished is set as soon as Run returns.
    ListenToConsole(stop.Get(), finished.Get());
    const int result = test.Run();
    SetEvent(finished.Get());
    return result;
}

}  // namespace cli
