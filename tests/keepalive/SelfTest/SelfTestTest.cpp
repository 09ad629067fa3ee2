// `selftest --reset` on a board and a clock in memory, where the machine
// never restarts: what it writes, how long it waits, what it finds and
// leaves behind, and what it refuses before writing anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FakeSeams.h"
#include "KeepAlive/SelfTest/SelfTest.h"
#include "KeepAlive/SelfTest/SelfTestTexts.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace {

using cli::RecordedHealth;

struct Bench {
    fakes::FakeClock clock;
    fakes::FakeBoard board{clock};
    fakes::MemoryRecords records{clock};
    std::vector<std::string> said, complained;
    cli::SelfTest test{{board, clock, records, [this](const std::string &line) { said.push_back(line); },
                        [this](const std::string &line) { complained.push_back(line); }}};
    std::string Complaints() const {
        std::string all;
        for (const std::string &line : complained) all += line + "\n";
        return all;
    }
};

// A board that times out but does not reset the machine: found within a few
// seconds of the time-out rather than at the end of the 40 s.
TEST(SelfTest, ATimeOutThatDoesNotResetIsAnUnwiredResetOutput) {
    Bench bench;
    bench.board.firesOnTimeout = true;
    ASSERT_EQ(0, bench.test.Check());
    const unsigned long long start = bench.clock.NowMs();
    EXPECT_EQ(1, bench.test.Run());
    ASSERT_FALSE(bench.board.Writes().empty());
    EXPECT_EQ((std::vector<unsigned long long>{start, bench.clock.NowMs()}), bench.board.Writes())
        << "armed once, fed never, counter 0 at the end";
    EXPECT_EQ(0u, bench.board.Counter());
    EXPECT_EQ(cli::kSelfTestSeconds * 1000 + cli::kSelfTestResetGraceMs, bench.clock.NowMs() - start)
        << "the time-out, then the grace for the reset";
    EXPECT_FALSE(bench.board.timedOut) << "the test's own time-out is no reset to record later";
    EXPECT_EQ(std::vector<std::string>{cli::SelfTestArmedLine()}, bench.said);
    EXPECT_NE(std::string::npos,
              bench.Complaints().find("the watchdog timed out but this machine kept running: its reset output is "
                                      "not wired (BIOS setting or jumper)"))
        << bench.Complaints();
    EXPECT_NE(std::string::npos, bench.Complaints().find("counter 0 written"));
    ASSERT_EQ(2u, bench.records.healthWrites.size());
    EXPECT_EQ(RecordedHealth::SelfTest, bench.records.healthWrites[0].health) << "recorded before arming";
    EXPECT_EQ(RecordedHealth::SelfTestFailed, bench.records.health.health);
    EXPECT_EQ(cli::SelfTestNotWiredText(), bench.records.health.failure);
}

TEST(SelfTest, AWatchdogThatDoesNotCountIsSaidSoAfterTheWholeWait) {
    Bench bench;
    bench.board.counts = false;
    const unsigned long long start = bench.clock.NowMs();
    EXPECT_EQ(1, bench.test.Run());
    EXPECT_EQ(cli::kSelfTestWaitMs, bench.clock.NowMs() - start);
    EXPECT_NE(std::string::npos, bench.Complaints().find("the watchdog did not count: its counter still reads 10"))
        << bench.Complaints();
    EXPECT_EQ(0u, bench.board.Counter());
    EXPECT_EQ(RecordedHealth::SelfTestFailed, bench.records.health.health);
}

// Ctrl+C: the watchdog is disabled again rather than left to reset the machine.
TEST(SelfTest, AStopDisablesTheWatchdogAndMarksTheRecordFailed) {
    Bench bench;
    const unsigned long long start = bench.clock.NowMs();
    bench.clock.StopAt(start + 4000);
    EXPECT_EQ(1, bench.test.Run());
    EXPECT_EQ(0u, bench.board.Counter());
    EXPECT_FALSE(bench.board.ResetBy(bench.clock.NowMs()));
    EXPECT_EQ(cli::SelfTestInterruptedText(), bench.records.health.failure);
}

// Nothing is armed when its reset could not be told from a failure afterwards.
TEST(SelfTest, ARecordThatCannotBeWrittenArmsNothing) {
    Bench bench;
    bench.records.refuse = "cannot write C:\\ProgramData\\Tarrow_WDT\\keepalive-health.a.txt (error 5)";
    EXPECT_EQ(1, bench.test.Run());
    EXPECT_TRUE(bench.board.Writes().empty());
    EXPECT_EQ(std::vector<std::string>{cli::SelfTestNotRecordedText(bench.records.refuse)}, bench.complained);
}

// What it refuses before writing anything, and with which status.
TEST(SelfTest, TheChecksBeforeItStarts) {
    {
        Bench bench;
        bench.board.chipPresent = false;
        EXPECT_EQ(3, bench.test.Check()) << "no chip answers";
        EXPECT_EQ(std::vector<std::string>{cli::FailureMessage(cli::kResultNoWatchdog)}, bench.complained);
        EXPECT_EQ(0, bench.board.statusReads) << "its 0xFF is no time-out status";
    }
    {
        Bench bench;
        bench.board.timedOut = true;
        EXPECT_EQ(1, bench.test.Check()) << "an earlier reset not yet recorded";
        EXPECT_EQ(std::vector<std::string>{cli::SelfTestStatusAlreadySetText()}, bench.complained);
        EXPECT_TRUE(bench.board.timedOut) << "left for the keep-alive to record";
    }
    {
        Bench bench;
        bench.board.BusyFor(1);
        EXPECT_EQ(3, bench.test.Check());
    }
}

// Arming that does not read back: no watchdog answers, exit 3.
TEST(SelfTest, ArmingThatDoesNotReadBackIsNoWatchdog) {
    Bench bench;
    bench.board.readsBackCounter = 255;
    EXPECT_EQ(3, bench.test.Run());
    EXPECT_TRUE(bench.said.empty()) << "never said armed";
    EXPECT_EQ(RecordedHealth::SelfTestFailed, bench.records.health.health);
    EXPECT_EQ(0u, bench.board.Counter()) << "counter 0 all the same";
}

TEST(SelfTest, OnlyYesGoesOn) {
    for (const char *yes : {"yes", "YES", " y\r\n", "Yes\n"}) EXPECT_TRUE(cli::SelfTestConfirmed(yes)) << yes;
    for (const char *no : {"", "no", "n", "yess", "ye", "\n", "yes please"})
        EXPECT_FALSE(cli::SelfTestConfirmed(no)) << no;
}

}  // namespace
