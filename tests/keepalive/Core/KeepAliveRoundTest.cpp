// Rounds of the keep-alive's core on a board in memory and a clock moved by
// hand: what it writes and when, what it says, and what it leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::CheckVerdict;
using cli::KeepAliveEvent;
using fakes::ScriptedCheck;
using Answer = ScriptedCheck::Answer;

const CheckVerdict kPass = CheckVerdict::Passing;
const CheckVerdict kFail = CheckVerdict::Failing;

// One keep-alive over fakes, its plan from the options as typed.
class Rig : public fakes::CoreSeams {
public:
    explicit Rig(const std::string &options) {
        std::string error;
        EXPECT_TRUE(cli::ParseKeepAliveOptions(Words(options), 0, m_plan, error)) << error;
    }
    void AddCheck(const std::string &reason, std::function<Answer(int)> script) {
        checks.Add(std::make_unique<ScriptedCheck>(clock, reason, std::move(script)));
    }
    cli::KeepAliveCore &Core() {
        if (!m_core) {
            cli::KeepAliveOwner self = {};
            self.processId = 7;
            self.healthy = true;
            m_core = std::make_unique<cli::KeepAliveCore>(
                m_plan, cli::KeepAliveSeams{board, clock, checks, events, owner, records, metrics}, self);
        }
        return *m_core;
    }
    void Arm() {
        start = clock.NowMs();
        ASSERT_EQ(WDT_SUCCESS, Core().Arm());
    }
    // Arms, runs until `runMs` after the start, and leaves as a clean stop does.
    void RunFor(unsigned long long runMs) {
        clock.StopAt(clock.NowMs() + runMs);
        Arm();
        Core().Run();
        Core().Leave(false);
    }
    const cli::KeepAlivePlan &Plan() const { return m_plan; }
    std::string LineOf(KeepAliveEvent event) const {
        return events.LineOf(event);
    }
    // Counter writes as times since the start.
    std::vector<unsigned long long> WriteTimes() const {
        std::vector<unsigned long long> times;
        for (unsigned long long at : board.Writes()) times.push_back(at - start);
        return times;
    }

    cli::MetricsSink *metrics = nullptr;  // as without --metrics-file
    unsigned long long start = 0;

private:
    cli::KeepAlivePlan m_plan = {};
    std::unique_ptr<cli::KeepAliveCore> m_core;
};

std::function<Answer(int)> Always(CheckVerdict verdict, unsigned long long takesMs = 0) {
    return [=](int) { return Answer{verdict, takesMs}; };
}

// A passing check that takes runMs[i] in round i; after the last, a stop comes during the check.
std::function<Answer(int)> Script(const std::vector<unsigned long long> &runMs) {
    return [runMs](int round) {
        if (round >= static_cast<int>(runMs.size())) return Answer{CheckVerdict::Stopped, 0};
        return Answer{kPass, runMs[round]};
    };
}

// Verdicts round by round, each check instant; then a stop during the check.
std::function<Answer(int)> Verdicts(const std::vector<CheckVerdict> &verdicts) {
    return [verdicts](int round) {
        if (round >= static_cast<int>(verdicts.size())) return Answer{CheckVerdict::Stopped, 0};
        return Answer{verdicts[round], 0};
    };
}

TEST(KeepAliveRound, HealthyChecksFeedEveryIntervalFromTheStart) {
    Rig rig("--timeout 10 --interval 3");
    rig.AddCheck("never", Always(kPass, 50));
    rig.RunFor(10000);
    EXPECT_EQ((std::vector<unsigned long long>{0, 3050, 6050, 9050}), rig.WriteTimes())
        << "armed at once, then each round's refresh after its check";
    EXPECT_FALSE(rig.board.ResetBy(rig.clock.NowMs()));
    EXPECT_EQ(1, rig.board.Active());
    EXPECT_EQ(10u, rig.board.Counter()) << "a stop without --disable-on-exit leaves the count running";
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::Stopped}), rig.events.Events());
    EXPECT_EQ(1 + 3 + 1, rig.owner.updates) << "the arming, each round, the way out";
    EXPECT_TRUE(rig.owner.last.healthy);
    EXPECT_EQ(rig.start + 9050, rig.owner.last.lastRoundTick);
    EXPECT_EQ(rig.start, rig.owner.last.startTick);
    EXPECT_EQ(6u, rig.owner.last.staleAfterSeconds) << "two intervals, no check commands";
}

// A wait on the stop events that fails is no stop: the rounds go on at
// their times, and the fault is said once, with its error.
TEST(KeepAliveRound, AFailedWaitIsSaidOnceAndTheRoundsGoOn) {
    Rig rig("--timeout 10 --interval 3");
    rig.AddCheck("never", Always(kPass, 50));
    rig.clock.FailWaitsFrom(rig.clock.NowMs() + 3000, 6);
    rig.RunFor(10000);
    EXPECT_EQ((std::vector<unsigned long long>{0, 3050, 6050, 9050}), rig.WriteTimes());
    EXPECT_EQ(1, rig.events.Count(KeepAliveEvent::WaitFailed));
    EXPECT_EQ(cli::WaitFailedLine(6), rig.LineOf(KeepAliveEvent::WaitFailed));
    EXPECT_NE(std::string::npos, rig.LineOf(KeepAliveEvent::WaitFailed).find("Windows error 6"));
    EXPECT_EQ(1, rig.events.Count(KeepAliveEvent::Stopped)) << "the run ended at its stop, not at the failed wait";
}

struct GapCase {
    const char *options;
    std::vector<unsigned long long> checkMs;  // the check's run time, round by round
    unsigned long long longestGapMs;
    bool reset;
};

// Rounds start an interval apart, and the refresh comes after the round's
// checks: two writes are as far apart as the interval plus how much slower
// the later round's checks are, or the first round's checks after arming.
// A plan must keep that below T, or a healthy machine is reset.
TEST(KeepAliveRound, TimeBetweenTwoWritesFollowsTheChecksRunTimes) {
    const GapCase cases[] = {
        {"--timeout 10 --interval 3", {0, 0, 0, 0}, 3000, false},
        {"--timeout 10 --interval 3", {2000, 2000, 2000}, 5000, false},
        {"--timeout 10 --interval 3", {0, 5000, 0}, 8000, false},
        {"--timeout 10 --interval 3", {4000, 4000, 4000}, 7000, false},  // longer than S: back to back
        {"--timeout 13 --interval 7", {6000}, 13000, true},
        {"--timeout 10 --interval 3", {0, 8000}, 11000, true},
    };
    for (const GapCase &c : cases) {
        SCOPED_TRACE(c.options + std::string(", first check ") + std::to_string(c.checkMs[0]) + " ms");
        Rig rig(c.options);
        rig.AddCheck("never", Script(c.checkMs));
        rig.Arm();
        rig.Core().Run();
        EXPECT_EQ(c.longestGapMs, rig.board.LongestGapMs());
        EXPECT_EQ(c.reset, rig.board.ResetBy(rig.clock.NowMs()));
    }
}


// Whatever plan the options accept, a round whose checks all pass at their
// slowest still refreshes before the board runs out: here each command takes
// its whole time-out in every other round, the worst order.
TEST(KeepAliveRound, EveryAcceptedPlanFeedsInTimeWithItsChecksAtTheirSlowest) {
    const char *const plans[] = {
        "--timeout 14 --interval 3 --check-command a --check-command b",
        "--timeout 14 --interval 7 --check-command a",
        "--timeout 10 --interval 2 --check-command a --check-timeout 2",
        "--timeout 5m --interval 4m --check-command a --check-timeout 54",
        "--timeout 90 --check-command a --check-command b --check-command c",
        "--timeout 7 --interval 1",
    };
    for (const char *options : plans) {
        SCOPED_TRACE(options);
        Rig rig(options);
        const cli::KeepAlivePlan &plan = rig.Plan();
        for (size_t i = 0; i < plan.checkCommands.size(); ++i)
            rig.AddCheck("never", [&plan](int round) {
                if (round >= 8) return Answer{CheckVerdict::Stopped, 0};
                return Answer{kPass, round % 2 ? plan.checkTimeoutSeconds * 1000ull : 0};
            });
        if (plan.checkCommands.empty()) rig.AddCheck("never", Verdicts(std::vector<CheckVerdict>(8, kPass)));
        rig.Arm();
        rig.Core().Run();
        EXPECT_LT(rig.board.LongestGapMs() + 5000, plan.effectiveSeconds * 1000ull)
            << "a second to spare for each of the round's calls before its feed";
        EXPECT_FALSE(rig.board.ResetBy(rig.clock.NowMs()));
    }
}

// A window check at its slowest takes its whole --window-timeout (a window
// that does not answer, an agent that is silent): with the commands at
// theirs, every plan with window checks that the options accept still feeds
// in time, and the record allows for them before it calls the keep-alive
// not responding.
TEST(KeepAliveRound, WindowChecksAtTheirSlowestStillFeedInTime) {
    const char *const plans[] = {
        "--timeout 90 --responsive-window a",
        "--timeout 9 --interval 1 --responsive-window a --window-timeout 1 --check-command c",
        "--timeout 12 --interval 4 --responsive-window a --responsive-window b",
        "--timeout 20 --interval 5 --check-command c --responsive-window a",
        "--timeout 20 --interval 5 --check-command c --responsive-window a --window-timeout 5",
    };
    for (const char *options : plans) {
        SCOPED_TRACE(options);
        Rig rig(options);
        const cli::KeepAlivePlan &plan = rig.Plan();
        const auto slowest = [](unsigned long long ms) {
            return [ms](int round) {
                if (round >= 8) return Answer{CheckVerdict::Stopped, 0};
                return Answer{kPass, round % 2 ? ms : 0};
            };
        };
        for (size_t i = 0; i < plan.checkCommands.size(); ++i)
            rig.AddCheck("never", slowest(plan.checkTimeoutSeconds * 1000ull));
        for (size_t i = 0; i < plan.responsiveWindows.size(); ++i)
            rig.AddCheck("never", slowest(plan.windowTimeoutSeconds * 1000ull));
        rig.Arm();
        rig.Core().Run();
        EXPECT_LT(rig.board.LongestGapMs() + 5000, plan.effectiveSeconds * 1000ull)
            << "a second to spare for each of the round's calls before its feed";
        EXPECT_FALSE(rig.board.ResetBy(rig.clock.NowMs()));
        EXPECT_EQ(2 * plan.intervalSeconds + plan.checkCommands.size() * plan.checkTimeoutSeconds +
                      plan.responsiveWindows.size() * plan.windowTimeoutSeconds,
                  rig.owner.last.staleAfterSeconds);
    }
}

struct WaitedFitCase {
    const char *options;
    bool accepted;
};

// Another program takes the ISA bus before every library call and keeps it
// for just under the second each call waits, and changes the unit and
// Active before every round, so that a round makes all five of its calls
// before the feed; the checks take their whole time-out every other round.
// No plan the options accept may reset the board; those that could are
// refused, at the boundary too.
TEST(KeepAliveRound, NoAcceptedPlanIsStarvedByBusWaitsUnderASecond) {
    const WaitedFitCase cases[] = {
        {"--timeout 3 --interval 1", false},
        {"--timeout 6 --interval 1", false},
        {"--timeout 7 --interval 1", true},
        {"--timeout 8", true},  // the interval of a third: 2 s
        {"--timeout 7", false},
        {"--timeout 14 --interval 3 --check-command a --check-command b", true},
        {"--timeout 14 --interval 3 --check-command a --check-command b --check-timeout 3", false},
        {"--timeout 20 --interval 5 --check-command a --check-timeout 9", true},
        {"--timeout 20 --interval 5 --check-command a --check-timeout 10", false},
    };
    for (const WaitedFitCase &c : cases) {
        SCOPED_TRACE(c.options);
        cli::KeepAlivePlan parsed = {};
        std::string error;
        ASSERT_EQ(c.accepted, cli::ParseKeepAliveOptions(Words(c.options), 0, parsed, error)) << error;
        if (!c.accepted) continue;
        Rig rig(c.options);
        const cli::KeepAlivePlan &plan = rig.Plan();
        fakes::FakeBoard &board = rig.board;
        const size_t checks = plan.checkCommands.empty() ? 1 : plan.checkCommands.size();
        for (size_t i = 0; i < checks; ++i)
            rig.AddCheck("never", [&plan, &board, i](int round) {
                if (round >= 10) return Answer{CheckVerdict::Stopped, 0};
                if (i == 0) {
                    board.SetUnit(plan.unit == cli::kUnitSecond ? cli::kUnitMinute : cli::kUnitSecond);
                    board.SetActive(0);
                }
                return Answer{kPass, round % 2 && !plan.checkCommands.empty() ? plan.checkTimeoutSeconds * 1000ull : 0};
            });
        rig.Arm();
        rig.board.busWaitMs = 999;
        rig.Core().Run();
        EXPECT_GE(rig.board.restores, 10) << "every round put the plan back";
        EXPECT_LT(rig.board.LongestGapMs(), plan.effectiveSeconds * 1000ull);
        EXPECT_FALSE(rig.board.ResetBy(rig.clock.NowMs()));
        EXPECT_TRUE(rig.board.outsideWrites.empty()) << "every call got the bus in the end";
    }
}

struct LongWaitCase {
    unsigned long long waitMs;
    const char *said;  // "": nothing said
};

// A call that waited over half a second is said once, with the wait; the
// plan's reserve is not the operator's only clue that a program holds the bus.
TEST(KeepAliveRound, ALongWaitForTheBusIsSaidOnce) {
    const LongWaitCase cases[] = {
        {0, ""},
        {500, ""},
        {501, "the ISA bus was held by another program for 0.5 s before a watchdog call could run"},
        {950, "the ISA bus was held by another program for 0.9 s before a watchdog call could run; each call waits up "
              "to 1 s for it, and the plan leaves room for such waits (said once)"},
    };
    for (const LongWaitCase &c : cases) {
        SCOPED_TRACE(c.waitMs);
        Rig rig("--timeout 20 --interval 5");
        rig.AddCheck("never", Verdicts(std::vector<CheckVerdict>(5, kPass)));
        rig.Arm();
        rig.board.busWaitMs = c.waitMs;
        rig.Core().Run();
        int said = 0;
        for (const fakes::Said &s : rig.events.said) said += s.event == KeepAliveEvent::BusWaited;
        EXPECT_EQ(*c.said ? 1 : 0, said);
        if (*c.said) EXPECT_EQ(0u, rig.LineOf(KeepAliveEvent::BusWaited).find(c.said)) << rig.LineOf(KeepAliveEvent::BusWaited);
        EXPECT_TRUE(cli::IsTrouble(KeepAliveEvent::BusWaited));
        EXPECT_EQ(5u, rig.WriteTimes().size() - 1) << "every round fed";
    }
}

struct HeldCase {
    const char *options;
    bool metrics;
    bool checksPass;
    std::vector<unsigned long long> outsideWrites;  // since the start
    const char *held;                               // how long the first event says it was held
    bool reset;
};

// The bus taken for good from the second round on (at 10 s): each round's
// calls give up after their second, the refresh fails, and in the last
// round from which the next could come too late the counter is written
// once without the lock, and said once. A failing check leaves the board alone.
TEST(KeepAliveRound, ABusHeldForGoodIsWrittenPastOnceInTheLastRoundBeforeTheBoardRunsOut) {
    const HeldCase cases[] = {
        // Rounds of 2 s (Active read and the feed give up): the last write
        // was at 5 s, and from 18 s on the next refresh could be 6.5 s off.
        {"--timeout 20 --interval 5", false, true, {20000, 34000, 48000}, "for 9.0 s", false},
        // The metrics file's reads after the refresh: 3 s rounds, and the next
        // refresh could be 10.5 s off.
        {"--timeout 20 --interval 5", true, true, {15000, 27000, 39000, 51000}, "for 4.0 s", false},
        {"--timeout 20 --interval 5", false, false, {}, "", true},
    };
    for (const HeldCase &c : cases) {
        SCOPED_TRACE(std::string(c.options) + (c.metrics ? " with metrics" : "") + (c.checksPass ? "" : ", failing"));
        Rig rig(c.options);
        fakes::MemoryMetrics metrics;
        if (c.metrics) rig.metrics = &metrics;
        fakes::FakeBoard &board = rig.board;
        const bool pass = c.checksPass;
        rig.AddCheck("process hmi.exe not running", [&board, pass](int round) {
            if (round == 1) board.busHeld = true;
            return Answer{round == 0 || pass ? kPass : kFail, 0};
        });
        rig.clock.StopAt(rig.clock.NowMs() + 50000);
        rig.Arm();
        rig.Core().Run();
        std::vector<unsigned long long> outside;
        for (unsigned long long at : rig.board.outsideWrites) outside.push_back(at - rig.start);
        EXPECT_EQ(c.outsideWrites, outside);
        EXPECT_EQ(c.reset, rig.board.ResetBy(rig.clock.NowMs()));
        int said = 0;
        for (const fakes::Said &s : rig.events.said) said += s.event == KeepAliveEvent::BusHeldPastRefresh;
        EXPECT_EQ(c.outsideWrites.empty() ? 0 : 1, said) << "said once while the bus stays held";
        if (*c.held)
            EXPECT_NE(std::string::npos, rig.LineOf(KeepAliveEvent::BusHeldPastRefresh).find(c.held))
                << rig.LineOf(KeepAliveEvent::BusHeldPastRefresh);
    }
}

struct FailureCase {
    std::vector<CheckVerdict> verdicts;  // round by round, 2 s apart
    std::vector<unsigned long long> writes;
    bool reset;
};

// A failure is said once, and so is the recovery; the board is reset only
// when the failure outlasts T.
TEST(KeepAliveRound, AFailingCheckStopsFeedingUntilItPassesAgain) {
    const FailureCase cases[] = {
        {{kPass, kFail, kFail, kFail, kPass, kPass}, {0, 2000, 10000, 12000}, false},
        {{kPass, kFail, kFail, kFail, kFail, kFail, kPass}, {0, 2000, 14000}, true},
        {{kFail, kFail, kFail}, {0}, false},  // the arming's 10 s still run at the stop at 8 s
        {{kFail, kFail, kFail, kFail, kFail, kFail}, {0}, true},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.verdicts.size());
        Rig rig("--timeout 10 --interval 2");
        rig.AddCheck("process hmi.exe not running", Verdicts(c.verdicts));
        rig.Arm();
        rig.Core().Run();
        EXPECT_EQ(c.writes, rig.WriteTimes());
        EXPECT_EQ(c.reset, rig.board.ResetBy(rig.clock.NowMs()));

        std::vector<KeepAliveEvent> said = {KeepAliveEvent::Started, KeepAliveEvent::CheckFailing};
        if (c.verdicts.back() == kPass) said.push_back(KeepAliveEvent::ChecksPassing);
        EXPECT_EQ(said, rig.events.Events());
        EXPECT_NE(std::string::npos, rig.LineOf(KeepAliveEvent::CheckFailing).find("process hmi.exe not running; "
                                                                                  "feeding stopped, the board resets in"));
        EXPECT_EQ(c.verdicts.back() == kPass, rig.owner.last.healthy);
        EXPECT_EQ(c.verdicts.back() == kPass ? "" : std::string("process hmi.exe not running"),
                  std::string(rig.owner.last.failingCheck));
    }
}

TEST(KeepAliveRound, TheFirstFailingCheckIsTheOneSaidAndEveryCheckRuns) {
    Rig rig("--timeout 10 --interval 2");
    int laterRuns = 0;
    rig.AddCheck("first", Verdicts({kPass, kFail}));
    rig.AddCheck("second", [&laterRuns](int) {
        ++laterRuns;
        return Answer{kFail, 0};
    });
    rig.Arm();
    rig.Core().Run();
    EXPECT_EQ(2, laterRuns) << "a check after a failing one still runs, in every round until the stop";
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::CheckFailing,
                                           KeepAliveEvent::CheckFailing}),
              rig.events.Events())
        << "the second failing first, then the first";
    EXPECT_NE(std::string::npos, rig.events.said[1].line.find("second"));
    EXPECT_NE(std::string::npos, rig.events.said[2].line.find("first"));
}

TEST(KeepAliveRound, TheStartupGraceFeedsThroughAFailingCheckAndSaysWhenItEnds) {
    Rig rig("--timeout 10 --interval 2 --startup-grace 5");
    rig.AddCheck("heartbeat C:\\app\\alive is missing", Verdicts({kFail, kFail, kFail, kFail, kFail}));
    rig.Arm();
    rig.Core().Run();
    EXPECT_EQ((std::vector<unsigned long long>{0, 2000, 4000}), rig.WriteTimes()) << "fed within the first 5 s only";
    ASSERT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::CheckFailing,
                                           KeepAliveEvent::CheckFailing}),
              rig.events.Events());
    EXPECT_NE(std::string::npos, rig.events.said[1].line.find("still feeding during the start-up grace, 3 s left"))
        << rig.events.said[1].line;
    EXPECT_NE(std::string::npos, rig.events.said[2].line.find("feeding stopped, the board resets in 8 s"))
        << rig.events.said[2].line;
}

// Each round reads the plan (one call) and feeds (one call); a busy bus answers -1.
TEST(KeepAliveRound, AFailedRefreshIsTriedAgainAfterOneSecondAndSaidOnce) {
    Rig rig("--timeout 10 --interval 3");
    rig.AddCheck("never", Verdicts({kPass, kPass, kPass, kPass, kPass}));
    rig.Arm();
    rig.board.BusyFor(4);  // the first two rounds
    rig.Core().Run();
    EXPECT_EQ((std::vector<unsigned long long>{0, 5000, 8000, 11000}), rig.WriteTimes())
        << "rounds at 3 s and 4 s fail, 5 s feeds, then the interval again";
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::RefreshFailed,
                                           KeepAliveEvent::RefreshWorks}),
              rig.events.Events())
        << "the failure and the recovery, each said once";
    EXPECT_NE(std::string::npos, rig.LineOf(KeepAliveEvent::RefreshFailed).find("trying again every 1 s"));
    EXPECT_EQ("refresh works again: the watchdog is fed", rig.LineOf(KeepAliveEvent::RefreshWorks));
}

struct DefenceCase {
    int active, unit;  // as another program left them
    int refused;       // restores that fail before one works
    std::vector<KeepAliveEvent> said;
    const char *line;  // of the second event
};

TEST(KeepAliveRound, ActiveAndTheUnitArePutBackAndAFailureToDoSoIsSaidUntilItHolds) {
    const DefenceCase cases[] = {
        {0, cli::kUnitSecond, 0, {KeepAliveEvent::PlanChanged}, "(found Active 0); restored Active 1"},
        {1, cli::kUnitMinute, 0, {KeepAliveEvent::PlanChanged}, "(found count unit minute); restored"},
        {0, cli::kUnitMinute, 99, {KeepAliveEvent::PlanNotRestored},
         "(found Active 0 and count unit minute), and putting back Active 1 and count unit second failed"},
        {0, cli::kUnitMinute, 1, {KeepAliveEvent::PlanNotRestored, KeepAliveEvent::PlanHoldsAgain},
         "(found Active 0 and count unit minute), and putting back Active 1 and count unit second failed"},
    };
    for (const DefenceCase &c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig("--timeout 10 --interval 2");
        rig.AddCheck("never", Verdicts({kPass, kPass, kPass}));
        rig.Arm();
        rig.board.SetActive(c.active);
        rig.board.SetUnit(c.unit);
        rig.board.refuseRestores = c.refused;
        const bool holds = c.refused < 3;
        rig.Core().Run();
        EXPECT_EQ(holds ? c.refused + 1 : 3, rig.board.restores) << "tried each round until it holds";
        EXPECT_EQ(holds ? 1 : c.active, rig.board.Active());
        EXPECT_EQ(holds ? cli::kUnitSecond : c.unit, rig.board.Unit());
        std::vector<KeepAliveEvent> said = {KeepAliveEvent::Started};
        said.insert(said.end(), c.said.begin(), c.said.end());
        EXPECT_EQ(said, rig.events.Events()) << "each said once";
        EXPECT_NE(std::string::npos, rig.LineOf(c.said[0]).find(c.line)) << rig.LineOf(c.said[0]);
        if (c.said.size() > 1)
            EXPECT_EQ("the watchdog holds Active 1 and count unit second again",
                      rig.LineOf(KeepAliveEvent::PlanHoldsAgain));
    }
}

TEST(KeepAliveRound, AStopDuringACheckEndsTheRunWithoutARefresh) {
    Rig rig("--timeout 10 --interval 2 --disable-on-exit");
    rig.AddCheck("never", Verdicts({kPass}));
    rig.Arm();
    rig.Core().Run();
    EXPECT_EQ((std::vector<unsigned long long>{0, 2000}), rig.WriteTimes()) << "nothing after the stopped round";
    EXPECT_EQ(2, rig.owner.updates) << "the arming and the one whole round: the stopped round records nothing";
    EXPECT_EQ(WDT_SUCCESS, rig.Core().Leave(false));
    EXPECT_EQ(0u, rig.board.Counter());
}

struct LeaveCase {
    const char *options;
    bool shutdown;
    int busyCalls;  // library calls that find the bus held
    unsigned counter;
    int unit;
    int result;
    KeepAliveEvent said;
    const char *line;
};

TEST(KeepAliveLeave, WritesWhatTheOptionsSayAndSaysWhenItCannot) {
    const LeaveCase cases[] = {
        {"--timeout 10", false, 0, 10, cli::kUnitSecond, WDT_SUCCESS, KeepAliveEvent::Stopped,
         "goes on counting and resets the board within 10 s"},
        {"--timeout 10 --disable-on-exit", false, 0, 0, cli::kUnitSecond, WDT_SUCCESS, KeepAliveEvent::Stopped,
         "counter 0 written"},
        {"--timeout 10 --shutdown-timeout 5m", true, 0, 5, cli::kUnitMinute, WDT_SUCCESS,
         KeepAliveEvent::Stopped, "for shutdown: counter 5 minutes written"},
        {"--timeout 10m --shutdown-timeout 0", true, 0, 0, cli::kUnitMinute, WDT_SUCCESS,
         KeepAliveEvent::Stopped, "for shutdown: counter 0 written"},
        // A busy bus is waited out for up to 10 s; then the stop says it failed.
        {"--timeout 10 --disable-on-exit", false, 5, 0, cli::kUnitSecond, WDT_SUCCESS, KeepAliveEvent::Stopped,
         "counter 0 written"},
        {"--timeout 10 --disable-on-exit", false, 1000, 10, cli::kUnitSecond, WDT_ERROR_NOT_READY,
         KeepAliveEvent::StopFailed, "could not be written on the way out"},
    };
    for (const LeaveCase &c : cases) {
        SCOPED_TRACE(std::string(c.options) + (c.shutdown ? " / shutdown" : " / stop"));
        Rig rig(c.options);
        rig.Arm();
        rig.board.BusyFor(c.busyCalls);
        const unsigned long long before = rig.clock.NowMs();
        EXPECT_EQ(c.result, rig.Core().Leave(c.shutdown));
        if (c.result != WDT_SUCCESS) EXPECT_GE(rig.clock.NowMs() - before, 10000u) << "tried for 10 s";
        EXPECT_TRUE(rig.owner.last.left) << "whoever asked for the stop learns how it went";
        EXPECT_EQ(c.result, rig.owner.last.leftResult);
        EXPECT_EQ(c.counter, rig.board.Counter());
        EXPECT_EQ(c.unit, rig.board.Unit());
        EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, c.said}), rig.events.Events());
        EXPECT_NE(std::string::npos, rig.LineOf(c.said).find(c.line)) << rig.LineOf(c.said);
    }
}

// The service waits for a driver that opens late at boot or a bus that is
// busy: it says so once, shows it in its record, and arms when it can.
TEST(KeepAliveRound, TheServiceWaitsForTheBoardAndArmsWhenItCan) {
    struct Case {
        int busyCalls;       // arming reads the unit first: one call per try until the bus is free
        unsigned long long stopAtMs;
        bool armed;
        unsigned long long armedAtMs;
    } cases[] = {
        {0, ~0ull, true, 0},
        {3, ~0ull, true, 3000},     // tried at 0, 1 s, 2 s; armed at 3 s
        {100, 5500, false, 0},      // stopped while it waited: nothing written
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.busyCalls);
        Rig rig("--timeout 10 --interval 2");
        rig.start = rig.clock.NowMs();
        if (c.stopAtMs != ~0ull) rig.clock.StopAt(rig.start + c.stopAtMs);
        rig.board.BusyFor(c.busyCalls);
        EXPECT_EQ(c.armed, rig.Core().ArmWhenReady());
        if (c.armed) {
            EXPECT_EQ(std::vector<unsigned long long>{c.armedAtMs}, rig.WriteTimes());
            EXPECT_EQ(std::string(), rig.owner.last.waitingFor) << "armed: no longer waiting";
        } else {
            EXPECT_TRUE(rig.board.Writes().empty());
            EXPECT_NE(std::string::npos, std::string(rig.owner.last.waitingFor).find("not available"));
        }
        std::vector<KeepAliveEvent> said;
        if (c.busyCalls) said.push_back(KeepAliveEvent::WaitingForBoard);
        if (c.armed) said.push_back(KeepAliveEvent::Started);
        EXPECT_EQ(said, rig.events.Events()) << "the wait said once";
        if (c.busyCalls)
            EXPECT_NE(std::string::npos, rig.LineOf(KeepAliveEvent::WaitingForBoard).find("trying to arm the watchdog every 1 s"));
    }
}

TEST(KeepAliveRound, AFailedArmingSaysNothingAndLeavesTheBoardAlone) {
    Rig rig("--timeout 10");
    rig.board.BusyFor(1);
    EXPECT_EQ(WDT_ERROR_NOT_READY, rig.Core().Arm());
    EXPECT_TRUE(rig.board.Writes().empty());
    EXPECT_TRUE(rig.events.said.empty());
}

// --metrics-file: what each handover says, from the arming to the way out.
TEST(KeepAliveRound, MetricsFollowTheBoardTheChecksAndTheRefreshes) {
    Rig rig("--timeout 10 --interval 2 --disable-on-exit");
    fakes::MemoryMetrics metrics;
    rig.metrics = &metrics;
    rig.records.history.total = 3;
    rig.records.history.entries.push_back({{1773000000, 60}, "no keep-alive record: the machine hung as a whole"});
    rig.AddCheck("process hmi.exe is not running", Always(kPass));
    // Round 3: the bus is held for the plan read and the refresh.
    rig.AddCheck("heartbeat C:\\HMI\\alive is 95 s old", [&rig](int round) {
        if (round == 2) rig.board.BusyFor(2);
        if (round >= 3) return Answer{CheckVerdict::Stopped, 0};
        return Answer{round == 1 ? kFail : kPass, 0};
    });
    rig.Arm();
    rig.Core().Run();
    rig.Core().Leave(false);

    struct Expected {
        const char *when;
        bool running, healthy;
        std::vector<bool> passing;  // empty: no round ran the checks
        unsigned long long timeleft, refreshFailures;
    };
    const std::vector<Expected> expected = {
        {"after arming", true, true, {}, 10, 0},
        {"round 1", true, true, {true, true}, 10, 0},
        {"round 2: the heartbeat fails, nothing fed since round 1", true, false, {true, false}, 8, 0},
        {"round 3: the refresh fails", true, true, {true, true}, 6, 1},
        {"the way out: counter 0", false, true, {}, 0, 1},
    };
    ASSERT_EQ(expected.size(), metrics.published.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        const cli::MetricsSnapshot &m = metrics.published[i];
        SCOPED_TRACE(e.when);
        EXPECT_TRUE(m.up);
        EXPECT_EQ(1, m.active);
        EXPECT_EQ(10u, m.timeoutSeconds);
        EXPECT_EQ(e.timeleft, m.timeleftSeconds);
        EXPECT_FALSE(m.timedOut);
        EXPECT_EQ(e.running, m.keepAliveRunning);
        EXPECT_EQ(e.healthy, m.healthy);
        std::vector<bool> passing;
        for (const cli::CheckSeries &check : m.checks) passing.push_back(check.passing);
        EXPECT_EQ(e.passing, passing);
        EXPECT_TRUE(m.refreshFailuresKnown);
        EXPECT_EQ(e.refreshFailures, m.refreshFailures);
        EXPECT_EQ(3u, m.resetsTotal);
        EXPECT_TRUE(m.hasLastReset);
        EXPECT_EQ(1773000000, m.lastResetUnixSeconds);
    }
    ASSERT_EQ(2u, metrics.published[1].checks.size());
    EXPECT_EQ("scripted", metrics.published[1].checks[1].check);
    EXPECT_EQ("heartbeat C:\\HMI\\alive is 95 s old", metrics.published[1].checks[1].target);
}

TEST(KeepAliveRound, MetricsCostNoBoardReadsWithoutAFileAndAFailedWriteIsSaidOnce) {
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with --metrics-file, writes failing" : "without --metrics-file");
        Rig rig("--timeout 10 --interval 2");
        fakes::MemoryMetrics metrics;
        metrics.refuse = "cannot write C:\\metrics\\tarrow.prom.new (error 3)";
        if (withFile) rig.metrics = &metrics;
        rig.AddCheck("never", Always(kPass));
        rig.RunFor(9000);
        EXPECT_EQ((std::vector<unsigned long long>{0, 2000, 4000, 6000, 8000}), rig.WriteTimes())
            << "fed as ever";
        // The arming's and each refresh's read-back, and the metrics' own:
        // the arming, 4 rounds, the way out.
        EXPECT_EQ(1 + 4 + (withFile ? 6 : 0), rig.board.counterReads);
        EXPECT_EQ(withFile ? 7 : 1, rig.board.statusReads) << "besides the start's own";
        int said = 0;
        for (const fakes::Said &s : rig.events.said) said += s.event == KeepAliveEvent::MetricsUnavailable;
        EXPECT_EQ(withFile ? 1 : 0, said);
        if (withFile) EXPECT_EQ(cli::MetricsUnavailableLine(metrics.refuse), rig.LineOf(KeepAliveEvent::MetricsUnavailable));
    }
}

}  // namespace
