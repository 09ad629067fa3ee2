// keepalive pause and resume under Wine, on the simulated board in manual
// time: a pause reaches the running keep-alive through its request page, it
// feeds while a check fails, and the failure is acted on again when the pause
// runs out; without administrator rights nothing changes.
#include <windows.h>

#include <gtest/gtest.h>

#include "CliCase.h"
#include "Occurrences.h"
#include "PortTrace.h"
#include "Unelevated.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;


class CliMaintenance : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        if (HasFatalFailure()) return;
        board->SetManualClock(true);
        // Resets that earlier cases left in the machine's history would hold this keep-alive.
        for (const wchar_t *copy : {L".txt", L".a.txt", L".b.txt", L".c.txt"})
            DeleteFileW((RecordsFolder() + L"reset-history" + copy).c_str());
    }
    std::vector<uint8_t> CounterWrites(uint32_t process) {
        return RegisterWrites(board->Trace(), kCounterRegister, process);
    }
    static std::string Said(const ChildProcess &keepAlive) { return keepAlive.Out() + keepAlive.Err(); }
};

TEST_F(CliMaintenance, APauseFeedsWhileACheckFailsUntilItRunsOut) {
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --require-process no_such_program.exe");
    ASSERT_TRUE(WaitUntil([&] { return Said(*keepAlive).find("feeding stopped") != std::string::npos; }, kWaitMs))
        << Said(*keepAlive);
    const uint32_t pid = keepAlive->Id();
    ASSERT_EQ(1u, CounterWrites(pid).size()) << "armed, then not fed: the check fails";

    // Without administrator rights: refused, and nothing changes.
    std::string refused;
    EXPECT_EQ(1u, RunUnelevated(CommandLine(folder->File(kCliFileName), L"keepalive pause 5s"), folder->Path(),
                                refused, kWaitMs))
        << refused;
    EXPECT_EQ("Tarrow_WDT_Cli: not allowed to pause the running keep-alive: only administrators may; nothing was "
              "changed, run it from an elevated prompt\r\n",
              refused);
    EXPECT_EQ(1u, CounterWrites(pid).size());
    EXPECT_EQ(std::string::npos, Cli(L"status").out.find("paused"));

    const Finished pause = Cli(L"keepalive pause 5s --reason \"wine test\"");
    EXPECT_EQ(0u, pause.exitCode) << pause.err;
    EXPECT_EQ(0u, pause.out.find("keep-alive paused until ")) << pause.out;
    EXPECT_NE(std::string::npos, pause.out.find(" ('wine test'): it feeds the watchdog whatever the checks say"))
        << pause.out;
    // The request's own round feeds at once, then every round while paused.
    EXPECT_TRUE(WaitUntil([&] { return CounterWrites(pid).size() >= 3; }, kWaitMs)) << "fed while the check fails";
    board->Advance(7000);
    const Finished status = Cli(L"status");
    EXPECT_NE(std::string::npos, status.out.find("failing: process no_such_program.exe not running, paused until "))
        << status.out;
    EXPECT_NE(std::string::npos, Cli(L"status --json").out.find("\"held\":false,\"paused\":{\"until\":\""));
    EXPECT_NE(std::string::npos, Cli(L"status --prometheus").out.find("\ntarrow_wdt_keepalive_paused 1\n"));

    // It ends by itself; from then on the failing check is acted on.
    ASSERT_TRUE(WaitUntil([&] { return Said(*keepAlive).find("as planned") != std::string::npos; }, kWaitMs))
        << Said(*keepAlive);
    EXPECT_EQ(0u, board->GetCounters().resets) << "fed all along";
    const size_t fed = CounterWrites(pid).size();
    Sleep(2500);
    EXPECT_EQ(fed, CounterWrites(pid).size()) << "no feed after the pause";
    board->Advance(8000);
    EXPECT_EQ(1u, board->GetCounters().resets);
    EXPECT_EQ(1u, Occurrences(Said(*keepAlive), "('wine test'): checks are shown, not acted on")) << "said once";

    const Finished resume = Cli(L"keepalive resume");
    EXPECT_EQ(0u, resume.exitCode) << resume.err;
    EXPECT_EQ("the keep-alive was neither paused nor held: nothing changed\n", resume.out);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
}

TEST_F(CliMaintenance, NothingToPauseSaysSo) {
    const Finished pause = Cli(L"keepalive pause 5s");
    EXPECT_EQ(1u, pause.exitCode);
    EXPECT_EQ("Tarrow_WDT_Cli: no keep-alive is running\n", pause.err);
    const Finished tooLong = Cli(L"keepalive pause 25h");
    EXPECT_EQ(2u, tooLong.exitCode);
    EXPECT_EQ(0u, tooLong.err.find("Tarrow_WDT_Cli: pause \"25h\": a pause of 90000 s is longer than 24 h")) << tooLong.err;
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

}  // namespace
}  // namespace clitest
