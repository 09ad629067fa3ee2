/*
 * Brings the utility up in a folder of its own and watches its window from outside. Prepare has to
 * come before Start, and registers are set between the two so that the program's first reads find
 * them. The waits poll and answer null or false when time runs out instead of failing the case, so
 * callers assert on the result.
 */
#include "UtilityFixture.h"

using namespace testsupport;
using namespace utilitytest;

void UtilityTest::Prepare(const Setup &caseSetup) {
    setup = caseSetup;
    PrepareBoard(L"utility-");
    // A fatal gtest failure returns only from the function it occurs in, so it is checked here
    // before the folder is used.
    if (HasFatalFailure()) return;
    if (!CopyFileW((BinFolder() + L"Tarrow_WDT_Utility.exe").c_str(), folder->File(setup.programName).c_str(), FALSE))
        FAIL() << "cannot copy the utility";
    if (setup.library) folder->CopyLibrary();
    if (setup.provider) folder->CopyProvider();
}

void UtilityTest::Start() {
    program.reset(new ChildProcess(L"\"" + folder->File(setup.programName) + L"\"", folder->Path()));
    ASSERT_TRUE(program->Started());
}

HWND UtilityTest::WaitForDialog() {
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = FindMainDialog(program->Id());
        return dialog && IsWindowVisible(dialog);
    });
    // Checked again because the wait may have timed out on a dialog that was found but still
    // hidden.
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

HWND UtilityTest::WaitForPolling() {
    HWND dialog = WaitForDialog();
    if (!dialog) return nullptr;
    // The field is empty until a tick writes to it, so any text means polling has begun.
    return WaitUntil([&] { return !ControlText(dialog, IDC_EDIT_COUNTER).empty(); }) ? dialog : nullptr;
}

HWND UtilityTest::StartCountingDown(uint8_t counter) {
    Prepare();
    if (HasFatalFailure()) return nullptr;
    SetWatchdog(kActiveRegister, kActiveBit);
    SetWatchdog(kModeRegister, 0);  // seconds
    SetWatchdog(kCounterRegister, counter);
    Start();
    if (HasFatalFailure()) return nullptr;
    HWND dialog = WaitForPolling();
    return dialog && WaitForText(dialog, IDC_EDIT_COUNTER, std::to_wstring(counter)) ? dialog : nullptr;
}

bool UtilityTest::WaitForText(HWND dialog, int controlId, const std::wstring &text, DWORD timeoutMs) {
    return WaitUntil([&] { return ControlText(dialog, controlId) == text; }, timeoutMs);
}

void UtilityTest::TearDown() {
    // A case that failed half-way leaves the program running: end it before
    // its folder goes.
    program.reset();
    BoardCase::TearDown();
}
