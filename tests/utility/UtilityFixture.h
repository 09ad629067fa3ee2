// One window-test case: a fresh folder with the real utility, and the
// library and simulated provider where the case wants them, a fresh board
// on the manual clock (the chip counts only when the case advances it), and
// the utility started from that folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BoardCase.h"
#include "ChildProcess.h"
#include "PortTrace.h"
#include "RemoteDialog.h"
#include "resource.h"  // the utility's control and command identifiers

// What a case's folder holds.
struct UtilitySetup {
    bool library = true;
    bool provider = true;
    std::wstring programName = L"Tarrow_WDT_Utility.exe";
};

class UtilityTest : public testsupport::BoardCase {
protected:
    typedef UtilitySetup Setup;

    void Prepare(const Setup &setup = Setup());

    void Start();
    // The main dialog once initialised (shown), or null.
    HWND WaitForDialog();
    // Waits for the first tick to fill the counter field.
    HWND WaitForPolling();
    // Prepares and starts on an active chip counting seconds down from
    // `counter`, and waits for a tick to show that: then each Advance shows.
    HWND StartCountingDown(uint8_t counter);
    bool WaitForText(HWND dialog, int controlId, const std::wstring &text, DWORD timeoutMs = 10000);
    DWORD WaitForExit(DWORD timeoutMs = 20000) { return program->Wait(timeoutMs); }

    size_t TraceMark() { return static_cast<size_t>(board->GetCounters().traceTotal); }
    std::vector<testsupport::Sequence> SequencesSince(size_t mark) {
        return testsupport::SequencesOf(board->Trace(), program->Id(), mark);
    }

    void TearDown() override;

    Setup setup;
    std::unique_ptr<testsupport::ChildProcess> program;
};
