// The steps a failing check meets, on the core over a board in memory, a
// clock moved by hand, a scripted repairer and a restarter that accepts or
// refuses: when a repair starts, that the board is fed while it runs and
// for its grace, when Windows is restarted and what is written around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/RepairLadder.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::KeepAliveEvent;
using cli::RepairState;
using fakes::ScriptedCheck;
using fakes::ScriptedRepairer;

const unsigned long long kNever = ~0ull;

// An application that goes down at `downAtMs` after the start; each
// attempt that `works` brings it up as it ends, and it goes down again
// `downAgainMs` later (kNever: it stays up).
struct App {
    unsigned long long downAtMs = 0;
    unsigned long long downAgainMs = kNever;
    std::vector<bool> works;  // by attempt, from 1; missing: it does not
    unsigned long long upSinceMs = kNever;
    unsigned long long backAtMs = kNever;  // back by itself

    bool Up(unsigned long long sinceStartMs) const {
        if (sinceStartMs < downAtMs || sinceStartMs >= backAtMs) return true;
        if (upSinceMs == kNever || sinceStartMs < upSinceMs) return false;
        return downAgainMs == kNever || sinceStartMs < upSinceMs + downAgainMs;
    }
};

class Ladder : public fakes::CoreSeams {
public:
    Ladder(const std::string &options, App app, ScriptedRepairer::Attempt attempt)
        : m_app(std::move(app)), repairer(clock, [attempt](int) { return attempt; }) {
        std::string error;
        EXPECT_TRUE(cli::ParseKeepAliveOptions(Words(options), 0, m_plan, error)) << error;
        start = clock.NowMs();
        checks.Add(std::make_unique<ScriptedCheck>(clock, "process hmi.exe is not running", [this](int) {
            return ScriptedCheck::Answer{m_app.Up(clock.NowMs() - start) ? cli::CheckVerdict::Passing
                                                                        : cli::CheckVerdict::Failing,
                                         0};
        }));
        repairer.onEnd = [this](int attempt) {
            if (attempt <= static_cast<int>(m_app.works.size()) && m_app.works[attempt - 1])
                m_app.upSinceMs = clock.NowMs() - start;
        };
    }
    cli::KeepAliveCore &Core() {
        if (!m_core) {
            cli::KeepAliveSeams seams = {board, clock, checks, events, owner, records, &metrics};
            if (withRepairer) seams.repairer = &repairer;
            seams.restarter = &restarter;
            cli::KeepAliveOwner self = {};
            m_core = std::make_unique<cli::KeepAliveCore>(m_plan, seams, self);
        }
        return *m_core;
    }
    // Arms, then runs rounds until `runMs` after the start.
    void RunFor(unsigned long long runMs) {
        ASSERT_NE(0u, m_plan.intervalSeconds) << "no plan";
        clock.StopAt(start + runMs);
        ASSERT_EQ(WDT_SUCCESS, Core().Arm());
        Core().Run();
    }
    std::vector<unsigned long long> Since(const std::vector<unsigned long long> &times) const {
        std::vector<unsigned long long> since;
        for (unsigned long long at : times) since.push_back(at - start);
        return since;
    }
    int Said(KeepAliveEvent event) const {
        return events.Count(event);
    }
    std::string LineOf(KeepAliveEvent event) const {
        return events.LineOf(event);
    }
    size_t HistoryOf(cli::ResetKind kind) const {
        size_t count = 0;
        for (const cli::ResetEntry &entry : records.history.entries) count += entry.kind == kind;
        return count;
    }
    const cli::KeepAlivePlan &Plan() const { return m_plan; }

    fakes::MemoryMetrics metrics;
    unsigned long long start = 0;
    bool withRepairer = true;

private:
    cli::KeepAlivePlan m_plan = {};
    App m_app;

public:
    ScriptedRepairer repairer;
    fakes::FakeRestarter restarter{clock, records, board};

private:
    std::unique_ptr<cli::KeepAliveCore> m_core;
};

struct LadderCase {
    const char *name;
    const char *options;
    App app;
    ScriptedRepairer::Attempt attempt;  // each attempt alike
    bool accept;                        // Windows accepts the restart
    unsigned long long runMs;
    // Expected:
    std::vector<unsigned long long> repairStarts;  // since the start
    int worked;
    int failed;
    std::vector<unsigned long long> restartAsked;  // since the start
    bool boardResets;                              // an active count ran out
};

void PrintTo(const LadderCase &c, std::ostream *out) { *out << c.name; }

const ScriptedRepairer::Attempt kRuns2s = {2000, RepairState::Ran, ""};
const ScriptedRepairer::Attempt kExits1 = {500, RepairState::Failed, "command \"fix\" exited with 1"};

class LadderTable : public ::testing::TestWithParam<LadderCase> {};

TEST_P(LadderTable, RepairsThenRestartsAsTheRowSays) {
    const LadderCase &c = GetParam();
    Ladder ladder(c.options, c.app, c.attempt);
    ladder.restarter.accept = c.accept;
    ladder.RunFor(c.runMs);
    EXPECT_EQ(c.repairStarts, ladder.Since(ladder.repairer.starts));
    EXPECT_EQ(c.worked, ladder.Said(KeepAliveEvent::RepairWorked));
    EXPECT_EQ(c.failed, ladder.Said(KeepAliveEvent::RepairFailed));
    EXPECT_EQ(c.restartAsked, ladder.Since(ladder.restarter.asked));
    EXPECT_EQ(c.boardResets, ladder.board.ResetBy(ladder.clock.NowMs()));
    EXPECT_EQ(static_cast<size_t>(c.worked + c.failed), ladder.HistoryOf(cli::ResetKind::Repair))
        << "each attempt is in the history, worked or failed";
    EXPECT_EQ(0u, ladder.HistoryOf(cli::ResetKind::Watchdog));
}

INSTANTIATE_TEST_SUITE_P(
    Core, LadderTable,
    ::testing::Values(
        // Down at 4 s; the round at 6 s starts the repair, which ends at 8 s
        // and brings it back: the round at 9 s finds it passing.
        LadderCase{"FailRepairPassWorks", "--require-process hmi.exe --timeout 10 --interval 3 --restart-app C:\\HMI\\hmi.exe",
                   {4000, kNever, {true}}, kRuns2s, true, 30000, {3000 + 3000}, 1, 0, {}, false},
        // Two attempts that do not help, each fed for its grace of 2
        // rounds; then Windows is restarted at once.
        LadderCase{"RepairsUsedUpThenRestart",
                   "--require-process hmi.exe --timeout 10 --interval 3 --restart-app C:\\HMI\\hmi.exe --repair-maximum 2",
                   {2000, kNever, {}}, kRuns2s, true, 60000, {3000, 12000}, 0, 2, {21000}, false},
        // A command that fails says so at once: the next attempt starts in the same round.
        LadderCase{"FailedCommandsThenRestart",
                   "--require-process hmi.exe --timeout 10 --interval 3 --repair-command C:\\fix.cmd --repair-maximum 2",
                   {2000, kNever, {}}, kExits1, true, 60000, {3000, 6000}, 0, 2, {9000}, false},
        // No repair: the restart waits for the last round in which it still
        // lands before the board runs out (fed at 0, out at 10 s).
        LadderCase{"NoRepairRestartsAtTheLastRound", "--timeout 10 --interval 3 --require-process hmi.exe",
                   {2000, kNever, {}}, kRuns2s, true, 60000, {}, 0, 0, {6000}, false},
        LadderCase{"LongerTimeoutLaterRestart", "--timeout 30 --interval 5 --require-process hmi.exe",
                   {7000, kNever, {}}, kRuns2s, true, 90000, {}, 0, 0, {30000}, false},
        // Windows refuses: the board resets when it would have (fed at 0).
        LadderCase{"RefusedRestartLeavesTheBoardToReset", "--timeout 10 --interval 3 --require-process hmi.exe",
                   {2000, kNever, {}}, kRuns2s, false, 60000, {}, 0, 0, {6000}, true},
        // Reset: attempts used up, feeding stops and the board resets.
        LadderCase{"ResetAfterRepairsUsedUp",
                   "--require-process hmi.exe --timeout 10 --interval 3 --repair-command C:\\fix.cmd --on-failure reset",
                   {2000, kNever, {}}, kExits1, true, 60000, {3000}, 0, 1, {}, true},
        // Waits --repair-after D of failing: down at 2 s, failing from the
        // round at 3 s, repaired at the round 3 s later.
        LadderCase{"RepairAfterWaits", "--require-process hmi.exe --timeout 20 --interval 3 --restart-app C:\\HMI\\hmi.exe --repair-after 3",
                   {2000, kNever, {true}}, kRuns2s, true, 30000, {6000}, 1, 0, {}, false},
        // Down again 5 s after each repair, within T: the attempts are not
        // given back, so the second failure uses the last and the third
        // restarts at once. (The check runs before the round collects the
        // attempt's end, so the application counts as back from that round.)
        LadderCase{"FailsAgainSoonUsesUpTheAttempts",
                   "--require-process hmi.exe --timeout 10 --interval 3 --restart-app C:\\HMI\\hmi.exe --repair-maximum 2",
                   {2000, 5000, {true, true}}, kRuns2s, true, 60000, {3000, 12000}, 2, 0, {21000}, false},
        // Back for longer than T after the repair: the attempts are given back.
        LadderCase{"PassingForTGivesTheAttemptsBack",
                   "--require-process hmi.exe --timeout 10 --interval 3 --restart-app C:\\HMI\\hmi.exe",
                   {2000, 20000, {true, true}}, kRuns2s, true, 40000, {3000, 27000}, 2, 0, {}, false}),
    [](const ::testing::TestParamInfo<LadderCase> &info) { return std::string(info.param.name); });

// A repair that takes longer than the board's timeout: the rounds go on
// at their interval and feed it all along.
TEST(RepairLadder, ARepairLongerThanTheTimeoutIsFedOnTime) {
    Ladder ladder("--require-process hmi.exe --timeout 10 --interval 3 --repair-command C:\\slow.cmd --repair-timeout 40",
                  {2000, kNever, {true}}, {35000, RepairState::Ran, ""});
    ladder.RunFor(60000);
    ASSERT_EQ(1u, ladder.repairer.starts.size());
    EXPECT_FALSE(ladder.board.ResetBy(ladder.clock.NowMs()));
    EXPECT_LE(ladder.board.LongestGapMs(), 3000u) << "every round fed while the repair ran";
    EXPECT_EQ(1, ladder.Said(KeepAliveEvent::RepairWorked));
    EXPECT_GT(ladder.repairer.polls, 10) << "asked each round, not waited for";
}

// One that outlives its time is given up, and counts as failed.
TEST(RepairLadder, ARepairPastItsTimeIsGivenUp) {
    Ladder ladder("--require-process hmi.exe --timeout 10 --interval 3 --repair-command C:\\hangs.cmd --repair-timeout 5 --on-failure reset",
                  {2000, kNever, {}}, {kNever / 2, RepairState::Ran, ""});
    ladder.RunFor(40000);
    EXPECT_EQ(1, ladder.repairer.abandons);
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::RepairFailed).find("did not end within 5 s"))
        << ladder.LineOf(KeepAliveEvent::RepairFailed);
    EXPECT_EQ(1, ladder.Said(KeepAliveEvent::RepairsUsedUp));
    EXPECT_TRUE(ladder.board.ResetBy(ladder.clock.NowMs()));
}

// The order: the health record says why before Windows is asked; once it
// accepted, the board counts the restart timeout, the history has the
// restart, and nothing feeds the board again, nor undoes it on the way out.
TEST(RepairLadder, AnAcceptedRestartIsRecordedThenTheBoardCountsTheRestartTimeout) {
    // Back by itself while Windows restarts: passing rounds feed no more.
    Ladder ladder("--timeout 10 --interval 3 --require-process hmi.exe --restart-timeout 5m --disable-on-exit",
                  {2000, kNever, {}, kNever, 12000}, kRuns2s);
    ladder.RunFor(30000);
    ASSERT_EQ(1u, ladder.restarter.asked.size());
    EXPECT_EQ(cli::RecordedHealth::Restarting, ladder.restarter.recordAtRequest[0]);
    EXPECT_EQ(ladder.restarter.writesAtRequest[0], ladder.board.Writes().size() - 1)
        << "one write after the request: the restart timeout";
    EXPECT_EQ(ladder.restarter.asked[0], ladder.board.Writes().back());
    EXPECT_EQ(5u, ladder.board.Counter());
    EXPECT_EQ(cli::kUnitMinute, ladder.board.Unit());
    EXPECT_NE(std::string::npos, ladder.restarter.messages[0].find("process hmi.exe is not running"));
    ASSERT_EQ(1u, ladder.HistoryOf(cli::ResetKind::Restart));
    EXPECT_EQ("process hmi.exe is not running", ladder.records.history.entries.back().reason);
    EXPECT_EQ(cli::RecordedHealth::Restarting, ladder.records.health.health);
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::RestartAsked).find("longer than 300 s"));
    EXPECT_EQ("restarting Windows: process hmi.exe is not running", cli::OwnerText(ladder.owner.last.step));

    // The shutdown that follows leaves the restart timeout counting, whatever the options say.
    const size_t writes = ladder.board.Writes().size();
    EXPECT_EQ(WDT_SUCCESS, ladder.Core().Leave(true));
    EXPECT_EQ(writes, ladder.board.Writes().size());
    EXPECT_EQ(5u, ladder.board.Counter());
    EXPECT_EQ(cli::RecordedHealth::Restarting, ladder.records.health.health) << "a restart that hangs is found so";
    EXPECT_EQ(1u, ladder.metrics.published.back().keepAliveRestarts);
    EXPECT_EQ(0u, ladder.metrics.published.back().resetsTotal) << "a restart is no watchdog reset";
}

// Refused: said once, recorded in the health record, nothing written.
TEST(RepairLadder, ARefusedRestartIsSaidOnceAndRecorded) {
    Ladder ladder("--timeout 10 --interval 3 --require-process hmi.exe", {2000, kNever, {}}, kRuns2s);
    ladder.restarter.accept = false;
    ladder.RunFor(30000);
    EXPECT_EQ(1u, ladder.restarter.asked.size()) << "not asked again in the same failure";
    EXPECT_EQ(1, ladder.Said(KeepAliveEvent::RestartRefused));
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::RestartRefused).find("Windows error 120"));
    EXPECT_EQ(cli::RecordedHealth::CheckFailing, ladder.records.health.health);
    EXPECT_NE(std::string::npos, ladder.records.health.failure.find("Windows refused to restart (Windows error 120)"));
    EXPECT_EQ(0u, ladder.HistoryOf(cli::ResetKind::Restart));
    EXPECT_EQ(1u, ladder.board.Writes().size()) << "armed; nothing after, the refused restart included";
}

// While a repair runs, status shows it; the metrics count its result.
TEST(RepairLadder, StatusShowsTheAttemptAndTheMetricsCountTheResult) {
    Ladder ladder("--require-process hmi.exe --timeout 10 --interval 3 --restart-app \"C:\\HMI\\hmi.exe\" --repair-maximum 2",
                  {2000, kNever, {false, true}}, {4000, RepairState::Ran, ""});
    ladder.clock.StopAt(ladder.start + 4000);
    ASSERT_EQ(WDT_SUCCESS, ladder.Core().Arm());
    ladder.Core().Run();
    EXPECT_EQ("repairing (attempt 1 of 2): restart-app \"C:\\HMI\\hmi.exe\"", cli::OwnerText(ladder.owner.last.step));
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::CheckFailing).find("a repair runs, and the watchdog is fed"))
        << "not \"feeding stopped\": " << ladder.LineOf(KeepAliveEvent::CheckFailing);
    ladder.clock.StopAt(ladder.start + 40000);
    ladder.Core().Run();
    EXPECT_EQ("", cli::OwnerText(ladder.owner.last.step));
    const cli::MetricsSnapshot &last = ladder.metrics.published.back();
    EXPECT_TRUE(last.repairsKnown);
    EXPECT_EQ(1u, last.repairsWorked);
    EXPECT_EQ(1u, last.repairsFailed);
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::RepairWorked).find("attempt 2 of 2"));
}

// The start-up grace shows the checks but does not act on them.
TEST(RepairLadder, NothingIsTriedWithinTheStartupGrace) {
    Ladder ladder("--require-process hmi.exe --timeout 10 --interval 3 --restart-app C:\\HMI\\hmi.exe --startup-grace 20",
                  {0, kNever, {true}}, kRuns2s);
    ladder.RunFor(30000);
    EXPECT_EQ(std::vector<unsigned long long>{21000}, ladder.Since(ladder.repairer.starts))
        << "the first round past the grace";
    EXPECT_TRUE(ladder.restarter.asked.empty());
}

// An attempt that cannot start counts as failed, and the next round tries the next.
TEST(RepairLadder, AnAttemptThatCannotStartIsAFailedOne) {
    Ladder ladder("--require-process hmi.exe --timeout 10 --interval 3 --repair-command C:\\fix.cmd --on-failure reset", {2000, kNever, {}},
                  kRuns2s);
    ladder.repairer.refuseStart = true;
    ladder.RunFor(20000);
    EXPECT_EQ(1, ladder.Said(KeepAliveEvent::RepairFailed));
    EXPECT_NE(std::string::npos, ladder.LineOf(KeepAliveEvent::RepairFailed).find("no thread"));
    EXPECT_TRUE(ladder.board.ResetBy(ladder.clock.NowMs()));
}

}  // namespace
