// The keep-alive and other programs polling the same chip at the same time:
// the library's machine-wide lock keeps every configuration sequence whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "CliCase.h"
#include "PortTrace.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const ULONGLONG kOverlapMs = 6000;

class CliConcurrency : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        board->SetManualClock(false);  // refreshes and polling run in real time, as on a machine
        keepAlive = StartCli(L"keepalive --timeout 60 --interval 1 --disable-on-exit");
        ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    }

    // Stops the keep-alive, then checks what happened on the chip meanwhile:
    // with every program gone, so that the trace read ends in no sequence
    // still under way and the counters count the same trace.
    void ExpectWholeSequences(const std::vector<uint32_t> &pollers) {
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
        const std::vector<simboard::TraceEntry> trace = board->Trace();
        const simboard::Counters counters = board->GetCounters();

        // Both sides really worked the chip during the same time.
        EXPECT_GE(RegisterWrites(trace, kCounterRegister, keepAlive->Id()).size(), 3u);
        size_t polled = 0;
        for (uint32_t poller : pollers) polled += AccessesBy(trace, poller);
        EXPECT_GE(polled, 4u * 7u);
        EXPECT_EQ(counters.traceTotal, trace.size());

        EXPECT_EQ(0u, counters.interleaved);
        std::set<uint32_t> processes;
        for (const simboard::TraceEntry &entry : trace) processes.insert(entry.process);
        for (uint32_t process : processes)
            for (const Sequence &sequence : SequencesOf(trace, process))
                EXPECT_TRUE(IsWholeOperation(sequence)) << "a sequence of process " << process << " was cut";
        EXPECT_EQ(0u, board->GetCounters().resets);
    }

    std::unique_ptr<ChildProcess> keepAlive;
};

// Several tool processes at a time, each reading all four quantities: many
// sequences start together, so a missing lock shows at once.
TEST_F(CliConcurrency, KeepAliveAndToolPollingKeepSequencesWhole) {
    std::vector<uint32_t> pollers;
    const ULONGLONG end = GetTickCount64() + kOverlapMs;
    while (GetTickCount64() < end) {
        std::vector<std::unique_ptr<ChildProcess>> batch;
        for (const wchar_t *arguments : {L"status", L"status --json", L"status"})
            batch.emplace_back(new ChildProcess(testsupport::CommandLine(folder->File(kCliFileName), arguments), folder->Path()));
        for (const std::unique_ptr<ChildProcess> &poller : batch) {
            pollers.push_back(poller->Id());
            ASSERT_TRUE(poller->WaitForExit(kWaitMs));
            EXPECT_EQ(0u, poller->ExitCode()) << poller->Err();
        }
    }
    ExpectWholeSequences(pollers);
}

#ifdef TARROW_TEST_WITH_UTILITY
BOOL CALLBACK CloseWindowsOf(HWND window, LPARAM process) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(process)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// The utility polls counter and status twice a second beside the keep-alive.
TEST_F(CliConcurrency, KeepAliveAndUtilityPollingKeepSequencesWhole) {
    const wchar_t utilityFileName[] = L"Tarrow_WDT_Utility.exe";
    folder->CopyFromBin(utilityFileName);
    ChildProcess utility(testsupport::CommandLine(folder->File(utilityFileName), L""), folder->Path());
    // Start-up time varies with the machine's load: overlap from the first tick on.
    WaitUntil([&] { return AccessesBy(board->Trace(), utility.Id()) >= 4 * 7; }, 60000);
    Sleep(static_cast<DWORD>(kOverlapMs));
    EXPECT_TRUE(utility.Running());
    EnumWindows(CloseWindowsOf, static_cast<LPARAM>(utility.Id()));
    EXPECT_TRUE(utility.WaitForExit(kWaitMs));
    ExpectWholeSequences({utility.Id()});
}
#endif

}  // namespace
}  // namespace clitest
