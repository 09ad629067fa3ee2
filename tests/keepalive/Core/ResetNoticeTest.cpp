// What the core leaves for the start after a watchdog reset, and what that
// start makes of it: the health record on each change only, the status bit
// read before arming, one history entry and one line per reset, the bit
// cleared; records that cannot be written said once and nothing else changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::CheckVerdict;
using cli::KeepAliveEvent;
using cli::RecordedHealth;
using fakes::ScriptedCheck;
using Answer = ScriptedCheck::Answer;

// One start of a keep-alive on a machine whose board and record files
// outlive it, as they outlive a reboot.
struct Machine {
    fakes::FakeClock clock;
    fakes::FakeBoard board{clock};
    fakes::MemoryRecords records{clock};
};

class Start {
public:
    Start(Machine &machine, const std::string &options, std::vector<CheckVerdict> verdicts) {
        std::string error;
        EXPECT_TRUE(cli::ParseKeepAliveOptions(Words(options), 0, m_plan, error)) << error;
        m_checks.Add(std::make_unique<ScriptedCheck>(machine.clock, "heartbeat C:\\HMI\\alive is 95 s old",
                                                     [verdicts](int round) {
                                                         if (round >= static_cast<int>(verdicts.size()))
                                                             return Answer{CheckVerdict::Stopped, 0};
                                                         return Answer{verdicts[round], 0};
                                                     }));
        cli::KeepAliveOwner self = {};
        m_core = std::make_unique<cli::KeepAliveCore>(
            m_plan, cli::KeepAliveSeams{machine.board, machine.clock, m_checks, events, m_owner, machine.records}, self);
    }
    // Arms and runs its rounds; a clean stop when `stop`, else it ends as a
    // reset ends it, without a word.
    void Run(bool stop, const std::function<void()> &afterArming = nullptr) {
        ASSERT_EQ(WDT_SUCCESS, m_core->Arm());
        if (afterArming) afterArming();
        m_core->Run();
        if (stop) m_core->Leave(false);
    }
    int Count(KeepAliveEvent event) const {
        return events.Count(event);
    }

    fakes::EventLog events;

private:
    cli::KeepAlivePlan m_plan = {};
    cli::HealthChecker m_checks;
    fakes::LastRecord m_owner;
    std::unique_ptr<cli::KeepAliveCore> m_core;
};

const CheckVerdict kPass = CheckVerdict::Passing;
const CheckVerdict kFail = CheckVerdict::Failing;

TEST(ResetNotice, TheStartAfterAResetSaysOnceWhichCheckFailedAndClearsTheBit) {
    Machine machine;
    {
        Start before(machine, "--timeout 10 --interval 2", {kPass, kFail, kFail, kFail, kFail, kFail, kFail});
        before.Run(false);
        ASSERT_TRUE(machine.board.ResetBy(machine.clock.NowMs())) << "the failing check let the count run out";
    }
    machine.board.timedOut = true;  // what the chip keeps over the reset
    machine.clock.Advance(60000);   // the reboot

    Start after(machine, "--timeout 10 --interval 2", {kPass});
    after.Run(true);
    ASSERT_EQ(1, after.Count(KeepAliveEvent::WatchdogReset));
    EXPECT_EQ(KeepAliveEvent::WatchdogReset, after.events.said.front().event) << "said before the start";
    // The clock starts 1000 s after 06:00 UTC, at +01:00; fed at 2 s, failing at 4 s.
    EXPECT_EQ("the previous restart was caused by the watchdog: check failing since 2026-03-09 07:16:44: "
              "heartbeat C:\\HMI\\alive is 95 s old (the board had 8 s left at 2026-03-09 07:16:44)",
              after.events.said.front().line);
    EXPECT_FALSE(machine.board.timedOut) << "cleared, so the reset is said once";
    ASSERT_EQ(1u, machine.records.history.total);
    ASSERT_EQ(1u, machine.records.history.entries.size());
    EXPECT_EQ(cli::PreviousRestartLine(machine.records.history.entries[0].reason), after.events.said.front().line);
    EXPECT_EQ(fakes::MemoryRecords::kEpoch + 1000 + 16 + 60, machine.records.history.entries[0].noticed.unixSeconds)
        << "noticed at the start after the reboot";

    Start again(machine, "--timeout 10 --interval 2", {kPass});
    again.Run(true);
    EXPECT_EQ(0, again.Count(KeepAliveEvent::WatchdogReset)) << "a clear bit says nothing";
    EXPECT_EQ(1u, machine.records.history.total);
}

// Without a record the machine hung as a whole; with one, its last state.
TEST(ResetNotice, TheReasonIsTheLastRecordedState) {
    struct Case {
        const char *name;
        bool ranBefore;
        std::vector<CheckVerdict> verdicts;
        bool stopped;
        const char *reason;  // the start of it
    } cases[] = {
        {"no keep-alive before", false, {}, false, "no keep-alive record: the machine hung as a whole"},
        {"checks passing", true, {kPass, kPass}, false, "checks passing when last recorded at"},
        {"failing, then passing again", true, {kFail, kPass}, false, "checks passing when last recorded at"},
        {"a stop that left the count", true, {kPass}, true, "the keep-alive had stopped at"},
    };
    for (const Case &c : cases) {
        Machine machine;
        if (c.ranBefore) Start(machine, "--timeout 10 --interval 2", c.verdicts).Run(c.stopped);
        machine.board.timedOut = true;
        Start after(machine, "--timeout 10 --interval 2", {});
        after.Run(true);
        ASSERT_EQ(1u, machine.records.history.entries.size()) << c.name;
        EXPECT_EQ(0u, machine.records.history.entries[0].reason.find(c.reason))
            << c.name << ": " << machine.records.history.entries[0].reason;
    }
}

// Written when the health changes, never every round.
TEST(ResetNotice, TheRecordIsWrittenOnEachChangeOnly) {
    Machine machine;
    Start start(machine, "--timeout 30 --interval 2",
                {kPass, kPass, kFail, kFail, kFail, kPass, kPass, kPass, kPass, kPass});
    start.Run(true);
    std::vector<RecordedHealth> written;
    for (const cli::LastHealth &record : machine.records.healthWrites) written.push_back(record.health);
    EXPECT_EQ((std::vector<RecordedHealth>{RecordedHealth::Passing, RecordedHealth::CheckFailing,
                                           RecordedHealth::Passing, RecordedHealth::Stopped}),
              written)
        << "the start, a check failing, passing again, the stop";
    const cli::LastHealth &failing = machine.records.healthWrites[1];
    EXPECT_EQ("heartbeat C:\\HMI\\alive is 95 s old", failing.failure);
    EXPECT_EQ(28u, failing.boardLeftSeconds) << "fed at 4 s, failing at 6 s: 30 s less 2 s";
}

TEST(ResetNotice, AFailedRefreshIsRecordedWithWhy) {
    Machine machine;
    Start start(machine, "--timeout 30 --interval 2", {kPass, kPass, kPass});
    // The first round's two library calls (read the plan, feed) find the bus held.
    start.Run(true, [&] { machine.board.BusyFor(2); });
    std::vector<RecordedHealth> written;
    for (const cli::LastHealth &record : machine.records.healthWrites) written.push_back(record.health);
    EXPECT_EQ((std::vector<RecordedHealth>{RecordedHealth::Passing, RecordedHealth::RefreshFailing,
                                           RecordedHealth::Passing, RecordedHealth::Stopped}),
              written);
    ASSERT_EQ(4u, machine.records.healthWrites.size());
    EXPECT_EQ(cli::RefreshFailedText(WDT_ERROR_NOT_READY), machine.records.healthWrites[1].failure);
}

TEST(ResetNotice, RecordsThatCannotBeWrittenAreSaidOnceAndChangeNothingElse) {
    Machine writable, refused;
    refused.records.refuse = "cannot make C:\\ProgramData\\Tarrow_WDT\\ (error 5)";
    writable.board.timedOut = refused.board.timedOut = true;
    const std::vector<CheckVerdict> verdicts = {kPass, kFail, kPass, kFail, kPass};
    Start good(writable, "--timeout 10 --interval 2", verdicts);
    Start bad(refused, "--timeout 10 --interval 2", verdicts);
    good.Run(true);
    bad.Run(true);
    EXPECT_EQ(writable.board.Writes(), refused.board.Writes()) << "fed alike";
    EXPECT_EQ(1, bad.Count(KeepAliveEvent::RecordsUnavailable));
    EXPECT_EQ(0, good.Count(KeepAliveEvent::RecordsUnavailable));
    EXPECT_EQ(1, bad.Count(KeepAliveEvent::WatchdogReset)) << "the reset is said all the same";
    EXPECT_EQ(1, bad.Count(KeepAliveEvent::ResetNotRecorded));
    EXPECT_TRUE(refused.board.timedOut) << "kept: the bit is all that tells of the reset";
    EXPECT_FALSE(writable.board.timedOut);
    std::vector<KeepAliveEvent> others;
    for (const fakes::Said &said : bad.events.said)
        if (said.event != KeepAliveEvent::RecordsUnavailable && said.event != KeepAliveEvent::ResetNotRecorded)
            others.push_back(said.event);
    EXPECT_EQ(good.events.Events(), others);
    for (const fakes::Said &said : bad.events.said)
        if (said.event == KeepAliveEvent::RecordsUnavailable)
            EXPECT_NE(std::string::npos, said.line.find("(error 5)")) << said.line;
}

// The bit is read before arming; a board not ready yet is read again with
// the next try, and the reset said once.
TEST(ResetNotice, TheBitIsReadBeforeArmingAndOnceWhileTheServiceWaits) {
    Machine machine;
    machine.board.timedOut = true;
    machine.board.BusyFor(3);
    std::string error;
    cli::KeepAlivePlan plan = {};
    ASSERT_TRUE(cli::ParseKeepAliveOptions(Words("--timeout 10 --interval 2"), 0, plan, error));
    cli::HealthChecker checks;
    fakes::EventLog events;
    fakes::LastRecord owner;
    cli::KeepAliveCore core(plan, {machine.board, machine.clock, checks, events, owner, machine.records}, {});
    ASSERT_TRUE(core.ArmWhenReady());
    int resets = 0;
    for (const fakes::Said &said : events.said) resets += said.event == KeepAliveEvent::WatchdogReset;
    EXPECT_EQ(1, resets);
    EXPECT_EQ(1u, machine.records.history.total);
    EXPECT_FALSE(machine.board.timedOut);
    EXPECT_EQ(KeepAliveEvent::WaitingForBoard, events.said.front().event);
    EXPECT_EQ(KeepAliveEvent::Started, events.said.back().event) << "the reset is said before the start";
}

// A history that cannot take the reset yet (held by another program, or its
// write refused) keeps the status bit; each round tries again, the trouble is
// said once, and the entry goes in once, with the reason found at the start.
TEST(ResetNotice, TheBitIsKeptUntilTheEntryIsWrittenAndTriedAgainEachRound) {
    struct Case {
        const char *name;
        std::string fakes::MemoryRecords::*trouble;
    } cases[] = {
        {"history cannot be read", &fakes::MemoryRecords::unknown},
        {"history cannot be written", &fakes::MemoryRecords::refuseHistory},
    };
    for (const Case &c : cases) {
        Machine machine;
        Start(machine, "--timeout 10 --interval 2", {kPass, kFail, kFail, kFail, kFail, kFail, kFail}).Run(false);
        machine.board.timedOut = true;
        machine.records.boot += 600;  // the reboot
        machine.records.*c.trouble = "held by another program";
        Start after(machine, "--timeout 10 --interval 2", {kPass, kPass, kPass, kPass, kPass, kPass});
        after.Run(true);
        EXPECT_EQ(1, after.Count(KeepAliveEvent::ResetNotRecorded)) << c.name << ": said once, not each round";
        EXPECT_EQ(1, after.Count(KeepAliveEvent::WatchdogReset)) << c.name;
        EXPECT_TRUE(machine.board.timedOut) << c.name << ": never recorded, so never cleared";
        EXPECT_EQ(0u, machine.records.history.total) << c.name;
    }
}

TEST(ResetNotice, TheEntryGoesInOnceTheHistoryIsFreeAndOnlyThenTheBitIsCleared) {
    Machine machine;
    Start(machine, "--timeout 10 --interval 2", {kPass, kFail, kFail, kFail, kFail, kFail, kFail}).Run(false);
    machine.board.timedOut = true;
    machine.records.boot += 600;
    machine.records.unknown = "held by another program";
    const int readsBefore = machine.records.historyReads;
    std::string error;
    cli::KeepAlivePlan plan = {};
    ASSERT_TRUE(cli::ParseKeepAliveOptions(Words("--timeout 10 --interval 2"), 0, plan, error));
    cli::HealthChecker checks;
    checks.Add(std::make_unique<ScriptedCheck>(machine.clock, "x", [](int) { return Answer{kPass, 0}; }));
    fakes::EventLog events;
    fakes::LastRecord owner;
    cli::KeepAliveCore core(plan, {machine.board, machine.clock, checks, events, owner, machine.records}, {});
    ASSERT_EQ(WDT_SUCCESS, core.Arm()) << "the keep-alive runs whatever the history does";
    ASSERT_TRUE(core.Round());
    ASSERT_TRUE(core.Round());
    EXPECT_TRUE(machine.board.timedOut);
    EXPECT_GE(machine.records.historyReads - readsBefore, 3) << "tried at the start and in each round";
    machine.records.unknown.clear();
    machine.board.refuseClears = 1;  // and the first clear finds the bus held
    ASSERT_TRUE(core.Round());
    EXPECT_EQ(1u, machine.records.history.total);
    EXPECT_TRUE(machine.board.timedOut) << "the clear failed: tried again";
    ASSERT_TRUE(core.Round());
    ASSERT_TRUE(core.Round());
    EXPECT_FALSE(machine.board.timedOut);
    EXPECT_EQ(1u, machine.records.history.total) << "once, though tried in several rounds";
    EXPECT_EQ(1, machine.records.historyWrites);
    ASSERT_EQ(1u, machine.records.history.entries.size());
    EXPECT_EQ(0u, machine.records.history.entries[0].reason.find("check failing since ")) << "the reason found at the start, not the start's own record";
    EXPECT_EQ(machine.records.boot, machine.records.history.entries[0].boot);
}

// A start killed between recording the reset and clearing the bit, or whose
// clear failed on a held bus, leaves the bit set: the next start in the same
// boot adds nothing and says nothing, and clears it; a later boot's reset is
// a new one.
TEST(ResetNotice, ASecondNoticeInTheSameBootAddsNothing) {
    Machine machine;
    machine.board.timedOut = true;
    machine.board.refuseClears = 1000;  // the bus stays held: the clear never works in this start
    Start(machine, "--timeout 10 --interval 2", {kPass, kPass}).Run(false);
    ASSERT_EQ(1u, machine.records.history.total);
    ASSERT_TRUE(machine.board.timedOut);
    machine.board.refuseClears = 0;

    Start again(machine, "--timeout 10 --interval 2", {kPass});
    again.Run(true);
    EXPECT_EQ(1u, machine.records.history.total) << "the same reset, the same boot";
    EXPECT_EQ(0, again.Count(KeepAliveEvent::WatchdogReset)) << "said by the start that recorded it";
    EXPECT_FALSE(machine.board.timedOut);

    // Within the tolerance of a boot time read again later.
    machine.board.timedOut = true;
    machine.records.boot += cli::kSameBootSeconds - 1;
    Start(machine, "--timeout 10 --interval 2", {kPass}).Run(true);
    EXPECT_EQ(1u, machine.records.history.total);

    machine.board.timedOut = true;
    machine.records.boot += 600;  // a reboot
    Start later(machine, "--timeout 10 --interval 2", {kPass});
    later.Run(true);
    EXPECT_EQ(2u, machine.records.history.total);
    EXPECT_EQ(1, later.Count(KeepAliveEvent::WatchdogReset));
}

// A health record that is there but cannot be read gives no invented reason.
TEST(ResetNotice, AnUnreadableHealthRecordGivesNoFalseReason) {
    Machine machine;
    Start(machine, "--timeout 10 --interval 2", {kPass, kFail, kFail, kFail, kFail, kFail, kFail}).Run(false);
    machine.board.timedOut = true;
    machine.records.healthUnknown = true;
    Start after(machine, "--timeout 10 --interval 2", {kPass});
    after.Run(true);
    ASSERT_EQ(1u, machine.records.history.entries.size());
    EXPECT_EQ(cli::UnreadableRecordReason(), machine.records.history.entries[0].reason);
}

TEST(ResetNotice, ACopyMovedAsideIsSaid) {
    Machine machine;
    machine.board.timedOut = true;
    machine.records.movedAside = "reset-history.a.txt moved to reset-history.bad";
    Start after(machine, "--timeout 10 --interval 2", {kPass});
    after.Run(true);
    ASSERT_EQ(1, after.Count(KeepAliveEvent::HistoryMovedAside));
    for (const fakes::Said &said : after.events.said)
        if (said.event == KeepAliveEvent::HistoryMovedAside)
            EXPECT_NE(std::string::npos, said.line.find("moved to reset-history.bad")) << said.line;
}

}  // namespace
