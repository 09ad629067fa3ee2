// A keep-alive never feeds a watchdog that does not answer: the chip's ID
// before the reset notice, Active, the unit and the counter read back after
// arming, and the counter after each refresh. A board without the chip reads
// 0xFF everywhere, so its time-out bit reads set and is no reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Core/WatchdogAnswers.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::CheckVerdict;
using cli::KeepAliveEvent;
using cli::kResultNoWatchdog;
using fakes::ScriptedCheck;
using Answer = ScriptedCheck::Answer;

class Rig : public fakes::CoreSeams {
public:
    explicit Rig(const std::string &options) {
        std::string error;
        EXPECT_TRUE(cli::ParseKeepAliveOptions(Words(options), 0, plan, error)) << error;
        checks.Add(std::make_unique<ScriptedCheck>(clock, "never", [](int) {
            return Answer{CheckVerdict::Passing, 0};
        }));
    }
    cli::KeepAliveCore &Core() {
        if (!m_core) {
            cli::KeepAliveOwner self = {};
            self.service = true;
            m_core = std::make_unique<cli::KeepAliveCore>(
                plan, cli::KeepAliveSeams{board, clock, checks, events, owner, records, nullptr}, self);
        }
        return *m_core;
    }
    int Count(KeepAliveEvent event) const {
        return events.Count(event);
    }
    std::string LineOf(KeepAliveEvent event) const {
        return events.LineOf(event);
    }

    cli::KeepAlivePlan plan = {};

private:
    std::unique_ptr<cli::KeepAliveCore> m_core;
};

TEST(NoWatchdog, TheChipsIdDecidesWhetherOneAnswers) {
    EXPECT_FALSE(cli::ChipIdAnswers(0xFFFF)) << "nothing on the bus";
    EXPECT_FALSE(cli::ChipIdAnswers(0x0000)) << "a bus pulled low";
    EXPECT_TRUE(cli::ChipIdAnswers(0x5A21));
    EXPECT_TRUE(cli::ChipIdAnswers(0x00FF));
    EXPECT_TRUE(cli::ChipIdAnswers(0xFF00));
}

// Without the chip the status register reads 0xFF: its time-out bit is no
// reset, and nothing is recorded, said or cleared.
TEST(NoWatchdog, ABoardWithoutTheChipIsNeitherArmedNorTakenForAReset) {
    Rig rig("--timeout 60");
    rig.board.chipPresent = false;
    EXPECT_EQ(kResultNoWatchdog, rig.Core().Arm());
    EXPECT_EQ(1, rig.board.idReads);
    EXPECT_EQ(0, rig.board.statusReads) << "the chip first";
    EXPECT_TRUE(rig.events.said.empty()) << "nothing said: the caller says why it failed";
    EXPECT_EQ(0u, rig.records.history.total);
    EXPECT_FALSE(rig.records.hasHealth);
    EXPECT_EQ(3, cli::ExitCodeForFailure(kResultNoWatchdog)) << "the console keep-alive exits 3";
    EXPECT_EQ(0u, cli::FailureMessage(kResultNoWatchdog).find("no watchdog answers at 0x2E: "));
}

// Even an ID that answers must be followed by a watchdog that reads back
// what arming wrote: Active on, the plan's unit, a counter no higher.
TEST(NoWatchdog, ArmingReadsBackActiveTheUnitAndTheCounter) {
    const struct {
        const char *name;
        cli::PlanFinding found;
        unsigned counter;
        bool answers;
    } cases[] = {
        {"as written", {1, cli::kUnitSecond}, 60, true},
        {"counted down since", {1, cli::kUnitSecond}, 59, true},
        {"a counter above the one written", {1, cli::kUnitSecond}, 61, false},
        {"0xFF everywhere", {1, cli::kUnitMinute}, 255, false},
        {"Active off", {0, cli::kUnitSecond}, 60, false},
        {"another unit", {1, cli::kUnitMinute}, 60, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig("--timeout 60");
        rig.board.readsBackPlan = c.found;
        rig.board.readsBackCounter = c.counter;
        EXPECT_EQ(c.answers ? WDT_SUCCESS : kResultNoWatchdog, rig.Core().Arm());
        EXPECT_EQ(c.answers ? 1 : 0, rig.Count(KeepAliveEvent::Started));
    }
}

// The service waits for a watchdog that answers as for a missing driver: said
// once, shown on its page, tried every second; it arms once the chip is there.
TEST(NoWatchdog, TheServiceWaitsUntilTheChipAnswersThenArms) {
    Rig rig("--timeout 60");
    rig.board.chipFromMs = rig.clock.NowMs() + 5500;
    rig.board.timedOut = false;
    const unsigned long long start = rig.clock.NowMs();
    ASSERT_TRUE(rig.Core().ArmWhenReady());
    EXPECT_EQ(6000u, rig.clock.NowMs() - start) << "tried each second until the chip answered";
    EXPECT_EQ(7, rig.board.idReads);
    ASSERT_EQ(1, rig.Count(KeepAliveEvent::WaitingForBoard)) << "said once";
    EXPECT_EQ(cli::WaitingForBoardLine(kResultNoWatchdog), rig.LineOf(KeepAliveEvent::WaitingForBoard));
    EXPECT_EQ(1, rig.Count(KeepAliveEvent::Started));
    EXPECT_EQ(0, rig.Count(KeepAliveEvent::WatchdogReset)) << "the 0xFF it read meanwhile was no reset";
    EXPECT_EQ(0u, rig.records.history.total);
    EXPECT_EQ(60u, rig.board.Counter());
    EXPECT_EQ(1, rig.board.Active());
    EXPECT_EQ("", cli::OwnerText(rig.owner.last.waitingFor)) << "armed: no longer waiting";
}

// While it waits, `status` shows why.
TEST(NoWatchdog, TheWaitIsOnTheOwnerPage) {
    Rig rig("--timeout 60");
    rig.board.chipPresent = false;
    rig.clock.StopAt(rig.clock.NowMs() + 2500);
    EXPECT_FALSE(rig.Core().ArmWhenReady()) << "a stop came first";
    EXPECT_EQ(cli::FailureMessage(kResultNoWatchdog).substr(0, sizeof rig.owner.last.waitingFor - 1),
              cli::OwnerText(rig.owner.last.waitingFor));
}

// A refresh whose counter reads back above the one written did not take: a
// failed refresh, said, counted and tried again after a second.
TEST(NoWatchdog, ACounterAboveTheOneWrittenIsAFailedRefresh) {
    Rig rig("--timeout 10 --interval 3");
    ASSERT_EQ(WDT_SUCCESS, rig.Core().Arm());
    const unsigned long long armed = rig.clock.NowMs();
    rig.board.readsBackCounter = 255;
    rig.clock.StopAt(armed + 3500);
    rig.Core().Run();
    ASSERT_EQ(1, rig.Count(KeepAliveEvent::RefreshFailed));
    EXPECT_EQ(cli::RefreshFailedLine(kResultNoWatchdog), rig.LineOf(KeepAliveEvent::RefreshFailed));
    ASSERT_TRUE(rig.records.hasHealth);
    EXPECT_EQ(cli::RecordedHealth::RefreshFailing, rig.records.health.health);

    rig.board.readsBackCounter.reset();
    rig.clock.StopAt(rig.clock.NowMs() + 1500);
    rig.Core().Run();
    EXPECT_EQ(1, rig.Count(KeepAliveEvent::RefreshWorks)) << "a second later, reading back as written";
}

// The self-test's record over the reset: the reset it asked for, said as
// such and kept as kind selftest; a failed self-test's record is not.
// With a brake of one reset an hour, only the watchdog's own reset holds the start.
TEST(NoWatchdog, TheResetAfterASelfTestIsTheSelfTests) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "the self-test had failed" : "the self-test's own reset");
        Rig rig("--timeout 60 --reset-limit 1/1h");
        rig.records.hasHealth = true;
        rig.records.health = {rig.records.Now(),
                              failed ? cli::RecordedHealth::SelfTestFailed : cli::RecordedHealth::SelfTest,
                              failed ? "the watchdog did not count" : "", rig.records.Now(), 10};
        rig.board.timedOut = true;
        ASSERT_EQ(WDT_SUCCESS, rig.Core().Arm());
        ASSERT_EQ(1u, rig.records.history.entries.size());
        const cli::ResetEntry &entry = rig.records.history.entries[0];
        EXPECT_EQ(failed ? cli::ResetKind::Watchdog : cli::ResetKind::SelfTest, entry.kind);
        EXPECT_EQ(failed ? 0 : 1, rig.Count(KeepAliveEvent::SelfTestReset));
        EXPECT_EQ(failed ? 1 : 0, rig.Count(KeepAliveEvent::WatchdogReset));
        if (!failed) {
            EXPECT_EQ(0u, rig.LineOf(KeepAliveEvent::SelfTestReset)
                              .find("the self-test reset the machine as expected"));
        }
        EXPECT_FALSE(rig.board.timedOut) << "cleared as any reset's";
        EXPECT_EQ(failed ? 1 : 0, rig.Count(KeepAliveEvent::Held)) << "the self-test's reset is no reset loop";
    }
}

}  // namespace
