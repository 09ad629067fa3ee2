// The keep-alive under Wine on the simulated board, in the board's manual
// time: the chip counts only when the test advances it, so whether the board
// resets depends on what the tool wrote, never on how fast Wine runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "CliCase.h"
#include "PortTrace.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const char kStarted[] = "keep-alive started";

class CliKeepAlive : public CliCase {
protected:
    std::vector<uint8_t> CounterWrites(uint32_t process) {
        return RegisterWrites(board->Trace(), kCounterRegister, process);
    }

    // Waits until `process` has written the counter more than `seen` times; returns the new count.
    size_t WaitForCounterWrite(uint32_t process, size_t seen) {
        WaitUntil([&] { return CounterWrites(process).size() > seen; }, kWaitMs);
        return CounterWrites(process).size();
    }

    std::unique_ptr<ChildProcess> StartKeepAlive(const std::wstring &options) {
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive " + options);
        EXPECT_TRUE(keepAlive->WaitForOutput(kStarted, kWaitMs)) << keepAlive->Out() << keepAlive->Err();
        return keepAlive;
    }
};

struct FedCase {
    const wchar_t *timeout;
    uint8_t modeBit;   // kMinuteBit or 0
    uint8_t counter;
    uint64_t timeoutMs;  // the effective timeout on the chip
};

// The tool writes the counter every second of real time; after each write the
// test lets almost a whole timeout pass on the chip. Only a full rewrite of
// the counter at every refresh keeps the board from resetting.
TEST_F(CliKeepAlive, RefreshesKeepTheBoardAliveAndAKillResetsItOnce) {
    const FedCase cases[] = {
        {L"7", 0, 7, 7000},
        {L"256", kMinuteBit, 5, 300000},  // rounded up to 5 minutes
    };
    for (const FedCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "timeout " << c.timeoutMs << " ms");
        board->Reset();
        board->SetManualClock(true);
        SetWatchdog(kModeRegister, c.modeBit ? 0 : kAllBits);  // the other unit, to see it change

        std::unique_ptr<ChildProcess> keepAlive =
            StartKeepAlive(std::wstring(L"--timeout ") + c.timeout + L" --interval 1");
        const uint32_t pid = keepAlive->Id();
        EXPECT_EQ(c.modeBit, Watchdog(kModeRegister) & kMinuteBit);
        EXPECT_EQ(kActiveBit, Watchdog(kActiveRegister) & kActiveBit);
        ASSERT_EQ(std::vector<uint8_t>{c.counter}, CounterWrites(pid));
        EXPECT_EQ(1u, RegisterWrites(board->Trace(), kActiveRegister, pid).size());

        size_t seen = 1;
        uint64_t advanced = 0;
        while (advanced < 5 * c.timeoutMs) {
            board->Advance(c.timeoutMs - 1);
            advanced += c.timeoutMs - 1;
            const size_t now = WaitForCounterWrite(pid, seen);
            ASSERT_GT(now, seen) << "no refresh within " << kWaitMs << " ms";
            seen = now;
        }
        for (uint8_t value : CounterWrites(pid)) EXPECT_EQ(c.counter, value);
        EXPECT_EQ(0u, board->GetCounters().resets);
        EXPECT_EQ(0, Watchdog(kStatusRegister) & kTimeoutBit);
        EXPECT_TRUE(keepAlive->Running());
        EXPECT_EQ("", keepAlive->Err());

        keepAlive->Kill();
        board->Advance(c.timeoutMs);
        EXPECT_EQ(1u, board->GetCounters().resets);
        EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit);
        board->Advance(10 * c.timeoutMs);
        EXPECT_EQ(1u, board->GetCounters().resets) << "a spent counter must not fire again";
    }
}

TEST_F(CliKeepAlive, StopWithDisableOnExitLeavesTheBoardAlone) {
    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 7 --interval 1 --disable-on-exit");
    ASSERT_GE(WaitForCounterWrite(keepAlive->Id(), 1), 2u);

    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(0u, stop.exitCode) << stop.err;
    EXPECT_EQ("keep-alive (process " + std::to_string(keepAlive->Id()) + ") stopped\n", stop.out);
    // `keepalive stop` returns only once the keep-alive has finished its clean stop.
    EXPECT_EQ(0, Watchdog(kCounterRegister));
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EXPECT_EQ(0u, keepAlive->ExitCode());
    EXPECT_NE(std::string::npos, keepAlive->Out().find("keep-alive stopped: counter 0 written")) << keepAlive->Out();
    EXPECT_EQ("", keepAlive->Err());
    EXPECT_EQ(0, CounterWrites(keepAlive->Id()).back());

    board->Advance(10 * 3000);
    EXPECT_EQ(0u, board->GetCounters().resets);
}

TEST_F(CliKeepAlive, StopWithoutDisableLeavesTheWatchdogCounting) {
    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 7 --interval 1");
    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(0u, stop.exitCode) << stop.err;
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EXPECT_EQ(0u, keepAlive->ExitCode());
    EXPECT_NE(std::string::npos, keepAlive->Out().find("keep-alive stopped: the watchdog goes on counting"));
    EXPECT_EQ(7, Watchdog(kCounterRegister));

    board->Advance(6999);
    EXPECT_EQ(0u, board->GetCounters().resets);
    board->Advance(1);
    EXPECT_EQ(1u, board->GetCounters().resets);
}

TEST_F(CliKeepAlive, SecondKeepAliveIsRefusedWithoutTouchingThePorts) {
    std::unique_ptr<ChildProcess> first = StartKeepAlive(L"--timeout 5m --interval 2");

    std::unique_ptr<ChildProcess> second = StartCli(L"keepalive --timeout 7 --interval 1 --disable-on-exit");
    ASSERT_TRUE(second->WaitForExit(kWaitMs));
    EXPECT_EQ(5u, second->ExitCode());
    EXPECT_EQ("", second->Out());
    EXPECT_EQ("Tarrow_WDT_Cli: another keep-alive is running (process " + std::to_string(first->Id()) +
                  ", timeout 300 s, refresh every 2 s); stop it with \"Tarrow_WDT_Cli keepalive stop\"\n",
              second->Err());
    EXPECT_EQ(0u, AccessesBy(board->Trace(), second->Id()));
    EXPECT_TRUE(first->Running());

    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(first->WaitForExit(kWaitMs));
    // The machine is free again.
    std::unique_ptr<ChildProcess> third = StartKeepAlive(L"--timeout 7 --interval 1");
    EXPECT_TRUE(third->Running());
}

TEST_F(CliKeepAlive, KilledKeepAliveDoesNotBlockTheNextOne) {
    std::unique_ptr<ChildProcess> first = StartKeepAlive(L"--timeout 7 --interval 1");
    first->Kill();
    EXPECT_EQ(1u, Cli(L"keepalive stop").exitCode) << "nothing left to stop";

    std::unique_ptr<ChildProcess> second = StartKeepAlive(L"--timeout 8 --interval 1");
    const std::vector<uint8_t> writes = CounterWrites(second->Id());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(8, writes.front());
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
}

TEST_F(CliKeepAlive, StopWithNothingRunningSaysSo) {
    const Finished stop = Cli(L"keepalive stop");
    EXPECT_EQ(1u, stop.exitCode);
    EXPECT_EQ("", stop.out);
    EXPECT_EQ("Tarrow_WDT_Cli: no keep-alive is running\n", stop.err);
    EXPECT_EQ(0u, board->GetCounters().traceTotal);
}

TEST_F(CliKeepAlive, NoProviderGivesStatus3AndFreesTheMachine) {
    RemoveProvider();
    const Finished run = Cli(L"keepalive --timeout 30");
    EXPECT_EQ(3u, run.exitCode);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(0u, run.err.find("Tarrow_WDT_Cli: the port-I/O provider is not available")) << run.err;
    EXPECT_EQ(1u, Cli(L"keepalive stop").exitCode);
}

}  // namespace
}  // namespace clitest
