// Repairs and the restart of Windows under Wine, driven as an operator
// would: a required process killed and started again by --restart-app; a
// repair command that fails twice, after which Windows refuses the restart
// (Wine does not implement InitiateShutdownW) and the board resets as
// before. The ladder's timing is shown in-process (RepairLadderTest); these
// cases are few and short.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "CliCase.h"
#include "LetEveryoneChange.h"
#include "Narrow.h"
#include "Occurrences.h"
#include "PortTrace.h"
#include "ProcessesByName.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;


class CliRepair : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        if (HasFatalFailure()) return;
        EndProcessesNamed(kCheckHelper);
        folder->CopyFromBin(kCheckHelper);
        ForgetRecords();
    }
    void TearDown() override {
        EndProcessesNamed(kCheckHelper);
        CliCase::TearDown();
    }
    size_t Feeds(uint32_t process) { return RegisterWrites(board->Trace(), kCounterRegister, process).size(); }
    // The case's folder "open", which every user may change.
    std::wstring OpenFolder() {
        const std::wstring open = folder->File(L"open");
        EXPECT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
        EXPECT_TRUE(LetEveryoneChange(open));
        return open;
    }
    void WriteFile(const std::wstring &name, const std::string &content) {
        std::ofstream out(Narrow(folder->File(name)), std::ios::binary | std::ios::trunc);
        out << content;
    }
};

// The board counts in real time here: a counter gap of T would reset it.
TEST_F(CliRepair, RestartAppStartsAKilledProcessAgainAndTheBoardIsFedThroughout) {
    ChildProcess application(CommandLine(folder->File(kCheckHelper), L"sleep"), folder->Path());
    ASSERT_TRUE(application.Started());
    ASSERT_EQ(std::wstring::npos, folder->File(kCheckHelper).find(L' ')) << "named unquoted below";
    const std::wstring restart = L"\"" + folder->File(kCheckHelper) + L" sleep\"";
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --require-process cli_check_helper.exe --restart-app " + restart);
    ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    EXPECT_NE(std::string::npos, keepAlive->Out().find("a failure is fed for at most ")) << keepAlive->Out();
    const uint32_t pid = keepAlive->Id();
    ASSERT_TRUE(WaitUntil([&] { return Feeds(pid) >= 2; }, kWaitMs));

    application.Kill();
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(keepAlive->Err(), "repair attempt 1 of 1: restart-app") > 0; },
                          kWaitMs))
        << keepAlive->Err();
    ASSERT_TRUE(keepAlive->WaitForOutput("repaired: the checks pass again after attempt 1 of 1", kWaitMs))
        << keepAlive->Out() << keepAlive->Err();
    const std::vector<DWORD> running = ProcessesNamed(kCheckHelper);
    ASSERT_EQ(1u, running.size()) << "started again, once";
    EXPECT_NE(application.Id(), running[0]);
    const size_t fed = Feeds(pid);
    ASSERT_TRUE(WaitUntil([&] { return Feeds(pid) > fed + 1; }, kWaitMs)) << "fed on after the repair";
    EXPECT_EQ(0u, board->GetCounters().resets) << "no counter gap reached T";

    const Finished history = Cli(L"history");
    EXPECT_NE(std::string::npos, history.out.find("1 repair since")) << history.out;
    EXPECT_NE(std::string::npos, history.out.find("  repair: worked: attempt 1 of 1: restart-app ")) << history.out;
    EXPECT_NE(std::string::npos, Cli(L"history --json").out.find("\"kind\":\"repair\""));
    const Finished metrics = Cli(L"status --prometheus");
    EXPECT_NE(std::string::npos, metrics.out.find("tarrow_wdt_watchdog_resets_total 0")) << metrics.out;
    EXPECT_NE(std::string::npos, metrics.out.find("tarrow_wdt_keepalive_restarts_total 0")) << metrics.out;

    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
}

// A repair command that exits 1, twice: then Windows is asked to restart,
// refuses, and the board resets when it would have; nothing is written.
TEST_F(CliRepair, ARepairCommandThatFailsTwiceEndsInARefusedRestartAndAReset) {
    board->SetManualClock(true);
    WriteFile(L"fix.txt", "1");
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --require-process nothere.exe --repair-command "
                 L"\"cli_check_helper.exe check fix.txt\" --repair-maximum 2");
    ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(keepAlive->Err(), "Windows refused to restart") > 0; }, kWaitMs))
        << keepAlive->Err();
    const std::string err = keepAlive->Err();
    EXPECT_NE(std::string::npos, err.find("repair attempt 1 of 2 failed (repair-command \"cli_check_helper.exe check "
                                          "fix.txt\"): command \"cli_check_helper.exe check fix.txt\" exited with 1; "
                                          "trying again"))
        << err;
    EXPECT_NE(std::string::npos, err.find("repair attempt 2 of 2 failed")) << err;
    EXPECT_NE(std::string::npos, err.find("no attempt left")) << err;
    EXPECT_NE(std::string::npos, err.find("Windows refused to restart (Windows error 120)")) << err;

    const uint32_t pid = keepAlive->Id();
    const size_t fed = Feeds(pid);
    Sleep(2500);  // rounds go on, and feed no more
    EXPECT_EQ(fed, Feeds(pid));
    EXPECT_EQ(1u, Occurrences(keepAlive->Err(), "Windows refused to restart")) << "said once";
    board->Advance(8000);
    EXPECT_EQ(1u, board->GetCounters().resets);

    const Finished history = Cli(L"history");
    EXPECT_EQ(2u, Occurrences(history.out, "  repair: failed: attempt ")) << history.out;
    EXPECT_EQ(0u, Occurrences(history.out, "restart by the keep-alive")) << history.out;
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
}

// Run as an administrator (as Wine runs every program), the keep-alive runs
// no repair that runs or reads anything from a folder that users can
// change, judged before each run: the attempt fails, saying so.
TEST_F(CliRepair, AnAdministratorsRepairFromAFolderUsersCanChangeIsNotRun) {
    const std::wstring open = OpenFolder();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(CopyFileW(folder->File(kCheckHelper).c_str(), (open + L"\\" + kCheckHelper).c_str(), FALSE));
    WriteFile(L"fix.txt", "0");
    WriteFile(L"open\\fix.txt", "0");
    const std::wstring cases[][2] = {
        {open + L"\\cli_check_helper.exe check fix.txt", L""},
        {folder->File(kCheckHelper) + L" check " + open + L"\\fix.txt", L"its argument " + open + L"\\fix.txt: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c[0]));
        std::unique_ptr<ChildProcess> keepAlive =
            StartCli(L"keepalive --timeout 8 --interval 1 --require-process nothere.exe --on-failure reset "
                     L"--repair-command \"" + c[0] + L"\"");
        ASSERT_TRUE(WaitUntil([&] { return Occurrences(keepAlive->Err(), "repairs used up") > 0; }, kWaitMs))
            << keepAlive->Err();
        EXPECT_NE(std::string::npos, keepAlive->Err().find("repair attempt 1 of 1 failed (repair-command \"" +
                                                           Narrow(c[0]) + "\"): " + Narrow(c[1]) +
                                                           "users can change " + Narrow(open) + ": "))
            << keepAlive->Err();
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    }
}

// The same for a check command: it does not start, and the check fails.
TEST_F(CliRepair, AnAdministratorsCheckThatReadsFromAFolderUsersCanChangeIsNotRun) {
    const std::wstring open = OpenFolder();
    ASSERT_FALSE(HasFailure());
    WriteFile(L"open\\ok.txt", "0");
    const std::wstring command = folder->File(kCheckHelper) + L" check " + open + L"\\ok.txt";
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --check-command \"" + command + L"\"");
    const std::string said = "check failing: command \"" + Narrow(command) + "\" could not start: its argument " +
                             Narrow(open) + "\\ok.txt: users can change " + Narrow(open) + ": ";
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(keepAlive->Err(), said) > 0; }, kWaitMs)) << keepAlive->Err();
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
}

}  // namespace
}  // namespace clitest
