// The brake on a reset loop and the pause for maintenance: the rules as
// tables, then the core's rounds on a board in memory and a clock moved by
// hand, with the history and the request page in memory too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSeams.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Core/Maintenance.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

using cli::CheckVerdict;
using cli::KeepAliveEvent;
using cli::MaintenanceKind;
using cli::ResetKind;
using cli::RoundMode;
using fakes::ScriptedCheck;
using Answer = ScriptedCheck::Answer;

const CheckVerdict kPass = CheckVerdict::Passing;
const CheckVerdict kFail = CheckVerdict::Failing;
const long long kNow = fakes::MemoryRecords::kEpoch + 1000;  // the fake clock's wall time at its start

cli::ResetEntry Entry(ResetKind kind, long long secondsAgo) {
    cli::ResetEntry entry;
    entry.noticed = {kNow - secondsAgo, 60};
    entry.reason = "earlier";
    entry.boot = kNow - secondsAgo - 60;
    entry.kind = kind;
    return entry;
}

cli::ResetHistory History(const std::vector<cli::ResetEntry> &entries) {
    cli::ResetHistory history;
    for (const cli::ResetEntry &entry : entries) cli::AddReset(history, entry);
    return history;
}

TEST(ResetLimit, CountsWatchdogResetsAndRestartsWithinTheWindowOnly) {
    const struct {
        const char *what;
        std::vector<cli::ResetEntry> entries;
        unsigned counted;
    } cases[] = {
        {"none", {}, 0},
        {"a watchdog reset and a restart", {Entry(ResetKind::Watchdog, 600), Entry(ResetKind::Restart, 60)}, 2},
        {"repairs and the self-test are not failures of the machine",
         {Entry(ResetKind::Repair, 60), Entry(ResetKind::SelfTest, 60), Entry(ResetKind::Watchdog, 60)}, 1},
        {"exactly the window ago counts", {Entry(ResetKind::Watchdog, 3600)}, 1},
        {"a second more does not", {Entry(ResetKind::Watchdog, 3601)}, 0},
        {"noticed just now", {Entry(ResetKind::Watchdog, 0)}, 1},
        {"after now: the clock went back since", {Entry(ResetKind::Watchdog, -30)}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.counted, cli::RecentResets(History(c.entries), kNow, 3600));
    }
}

TEST(ResetLimit, HoldEndsOnlyAfterTheWindowOfPassingWithoutABreak) {
    cli::HoldState hold = cli::StartHold(3, 60, 3);
    ASSERT_TRUE(hold.held);
    EXPECT_FALSE(cli::StartHold(3, 60, 2).held);
    EXPECT_FALSE(cli::StartHold(0, 60, 50).held) << "off";
    const struct {
        unsigned long long atMs;
        bool passing;
        bool ends;
    } rounds[] = {
        {1000, true, false},  {50000, true, false},  {60000, false, false},  // a break: from the start again
        {63000, true, false}, {122999, true, false}, {123000, true, true},   {200000, false, false},
    };
    for (const auto &r : rounds) {
        SCOPED_TRACE(r.atMs);
        EXPECT_EQ(r.ends, cli::NoteHoldRound(hold, r.passing, r.atMs));
    }
    EXPECT_FALSE(hold.held) << "a failure after the end does not hold again";
}

// Held and paused, a round feeds whatever the checks say, and acts on none
// (no repair, no restart, no stop of feeding): the same question a repair asks.
TEST(RoundDecision, HeldAndPausedFeedWhateverTheChecksSayAndActOnNothing) {
    const struct {
        int firstFailing;
        bool inGrace;
        RoundMode mode;
        bool feeds;
        bool acts;
    } cases[] = {
        {-1, false, RoundMode::Acting, true, false}, {0, false, RoundMode::Acting, false, true},
        {0, true, RoundMode::Acting, true, false},   {0, false, RoundMode::Held, true, false},
        {1, false, RoundMode::Paused, true, false},  {-1, false, RoundMode::Paused, true, false},
        {0, true, RoundMode::Held, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstFailing << " " << c.inGrace << " " << static_cast<int>(c.mode));
        const cli::RoundFacts facts = {c.firstFailing, c.inGrace, c.mode};
        EXPECT_EQ(c.feeds, cli::ShouldFeed(facts));
        EXPECT_EQ(c.acts, cli::ActsOnFailure(facts) && c.firstFailing >= 0);
    }
    cli::HoldState hold = cli::StartHold(1, 60, 1);
    cli::PauseState pause;
    EXPECT_EQ(RoundMode::Held, cli::ModeOf(hold, pause));
    pause = cli::StartPause(60, "", 0, {kNow, 0});
    EXPECT_EQ(RoundMode::Paused, cli::ModeOf(hold, pause)) << "a pause over a hold";
    EXPECT_TRUE(cli::PauseRunOut(pause, 60000));
    EXPECT_EQ(RoundMode::Held, cli::ModeOf(hold, pause)) << "the hold outlasts the pause";
}

TEST(PauseRequest, WhatTheKeepAliveTakesFromItsPage) {
    const struct {
        MaintenanceKind kind;
        unsigned long long seconds;
        std::string reason;
        const char *refusal;  // "" when taken
    } cases[] = {
        {MaintenanceKind::Pause, 1, "", ""},
        {MaintenanceKind::Pause, 86400, std::string(120, 'r'), ""},
        {MaintenanceKind::Pause, 86401, "", "longer than 24 h"},
        {MaintenanceKind::Pause, 0, "", "ends at once"},
        {MaintenanceKind::Pause, 60, std::string(121, 'r'), "121 bytes"},
        {MaintenanceKind::Pause, 60, "two\nlines", "not one line"},
        {MaintenanceKind::Pause, 60, "bell\x07", "not one line"},
        {MaintenanceKind::Pause, 60, "del\x7f", "not one line"},
        {MaintenanceKind::Pause, 60, "\xed\xa0\x80 surrogate", "not UTF-8"},
        {MaintenanceKind::Pause, 60, "\xf4\x90\x80\x80 beyond U+10FFFF", "not UTF-8"},
        {MaintenanceKind::Pause, 60, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa7", ""},
        {MaintenanceKind::Resume, 99999999, "whatever", ""},  // a resume carries nothing
        {static_cast<MaintenanceKind>(7), 60, "", "not a pause or a resume"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        cli::MaintenanceRequest request;
        request.kind = c.kind;
        request.seconds = c.seconds;
        request.reason = c.reason;
        const std::string refusal = cli::MaintenanceRefusal(request);
        if (!*c.refusal) EXPECT_EQ("", refusal);
        else EXPECT_NE(std::string::npos, refusal.find(c.refusal)) << refusal;
    }
}

// One keep-alive over fakes with a request page, its plan from the options as typed.
class Rig : public fakes::CoreSeams {
public:
    explicit Rig(const std::string &options) {
        std::string error;
        EXPECT_TRUE(cli::ParseKeepAliveOptions(Words(options), 0, m_plan, error)) << error;
    }
    void AddCheck(std::function<Answer(int)> script) {
        checks.Add(std::make_unique<ScriptedCheck>(clock, "process hmi.exe not running", std::move(script)));
    }
    cli::KeepAliveCore &Core() {
        if (!m_core) {
            cli::KeepAliveOwner self = {};
            self.processId = 7;
            self.healthy = true;
            m_core = std::make_unique<cli::KeepAliveCore>(
                m_plan, cli::KeepAliveSeams{board, clock, checks, events, owner, records, &metrics, &inbox}, self);
        }
        return *m_core;
    }
    // Arms, runs until `runMs` after the start, and leaves as a clean stop does.
    void RunFor(unsigned long long runMs) {
        start = clock.NowMs();
        clock.StopAt(start + runMs);
        ASSERT_EQ(WDT_SUCCESS, Core().Arm());
        Core().Run();
        Core().Leave(false);
    }
    void PauseAt(unsigned long long sinceStartMs, unsigned long long seconds, const std::string &reason) {
        cli::MaintenanceRequest request;
        request.kind = MaintenanceKind::Pause;
        request.seconds = seconds;
        request.reason = reason;
        inbox.WriteAt(clock.NowMs() + sinceStartMs, request);
    }
    void ResumeAt(unsigned long long sinceStartMs) {
        inbox.WriteAt(clock.NowMs() + sinceStartMs, cli::MaintenanceRequest());
    }
    // Counter writes as times since the start.
    std::vector<unsigned long long> WriteTimes() const {
        std::vector<unsigned long long> times;
        for (unsigned long long at : board.Writes()) times.push_back(at - start);
        return times;
    }
    std::vector<std::string> LinesOf(KeepAliveEvent event) const {
        std::vector<std::string> lines;
        for (const fakes::Said &said : events.said)
            if (said.event == event) lines.push_back(said.line);
        return lines;
    }
    std::string FirstLineOf(KeepAliveEvent event) const { return events.LineOf(event); }
    // The events said, apart from a check failing or passing.
    std::vector<KeepAliveEvent> Steps() const {
        std::vector<KeepAliveEvent> steps;
        for (KeepAliveEvent event : events.Events())
            if (event != KeepAliveEvent::CheckFailing && event != KeepAliveEvent::ChecksPassing) steps.push_back(event);
        return steps;
    }

    fakes::MemoryMetrics metrics;
    fakes::MemoryInbox inbox{clock};
    unsigned long long start = 0;

private:
    cli::KeepAlivePlan m_plan = {};
    std::unique_ptr<cli::KeepAliveCore> m_core;
};

std::function<Answer(int)> Always(CheckVerdict verdict) {
    return [=](int) { return Answer{verdict, 0}; };
}

// Verdicts round by round; the last one holds after that.
std::function<Answer(int)> Verdicts(const std::vector<CheckVerdict> &verdicts) {
    return [verdicts](int round) {
        return Answer{verdicts[std::min(static_cast<size_t>(round), verdicts.size() - 1)], 0};
    };
}

std::vector<unsigned long long> Every(unsigned long long firstMs, unsigned long long stepMs, unsigned long long lastMs) {
    std::vector<unsigned long long> times;
    for (unsigned long long at = firstMs; at <= lastMs; at += stepMs) times.push_back(at);
    return times;
}

struct HeldAtStartCase {
    const char *what;
    const char *limit;                   // --reset-limit, or "" for the default 3/1h
    std::vector<cli::ResetEntry> entries;  // in the history before the start
    bool timedOut;                       // the start finds the time-out status set: one more reset
    bool historyUnwritable;              // that reset cannot be recorded yet
    bool held;
    unsigned resets;                     // what the hold says it counted
};

// A check that fails from the start: held, the board is fed every round and
// never resets; otherwise feeding stops at once and it resets after T.
TEST(ResetLimit, HeldAtTheStartWithKRecordedAndNotWithKMinusOne) {
    const HeldAtStartCase cases[] = {
        {"K recorded", "", {Entry(ResetKind::Watchdog, 3000), Entry(ResetKind::Restart, 2000),
                            Entry(ResetKind::Watchdog, 1000)}, false, false, true, 3},
        {"K - 1 recorded", "", {Entry(ResetKind::Watchdog, 2000), Entry(ResetKind::Restart, 1000)}, false, false, false, 2},
        {"K - 1 recorded and the one this start finds", "",
         {Entry(ResetKind::Watchdog, 2000), Entry(ResetKind::Restart, 1000)}, true, false, true, 3},
        {"K - 1 recorded and the one this start finds, which the history cannot take yet", "",
         {Entry(ResetKind::Watchdog, 2000), Entry(ResetKind::Restart, 1000)}, true, true, true, 3},
        {"K, one of them the self-test's", "",
         {Entry(ResetKind::Watchdog, 2000), Entry(ResetKind::SelfTest, 1500), Entry(ResetKind::Restart, 1000)}, false,
         false, false, 2},
        {"K, one of them before the window", "",
         {Entry(ResetKind::Watchdog, 4000), Entry(ResetKind::Watchdog, 2000), Entry(ResetKind::Restart, 1000)}, false,
         false, false, 2},
        {"K of a limit of 2 within 10 min", "--reset-limit 2/10m",
         {Entry(ResetKind::Watchdog, 500), Entry(ResetKind::Watchdog, 100)}, false, false, true, 2},
        {"the brake off", "--reset-limit off",
         {Entry(ResetKind::Watchdog, 300), Entry(ResetKind::Watchdog, 200), Entry(ResetKind::Watchdog, 100)}, false,
         false, false, 0},
    };
    for (const HeldAtStartCase &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(std::string("--timeout 10 --interval 3 ") + c.limit);
        rig.AddCheck(Always(kFail));
        rig.records.history = History(c.entries);
        rig.board.timedOut = c.timedOut;
        if (c.historyUnwritable) rig.records.refuseHistory = "the history is held by another program";
        rig.RunFor(30000);

        EXPECT_EQ(!c.held, rig.board.ResetBy(rig.clock.NowMs()));
        if (c.held) {
            EXPECT_EQ(Every(0, 3000, 27000), rig.WriteTimes()) << "armed, then fed every round";
            ASSERT_EQ(1u, rig.LinesOf(KeepAliveEvent::Held).size()) << "said once";
            EXPECT_EQ(std::string("held after ") + std::to_string(c.resets) + " restarts within " +
                          (*c.limit ? "10 min" : "1 h") + ": checks are shown, not acted on; the watchdog is fed "
                          "whatever they say, with no repair and no restart, until they pass for " +
                          (*c.limit ? "10 min" : "1 h") + " without a break or keepalive resume is given",
                      rig.FirstLineOf(KeepAliveEvent::Held));
            EXPECT_NE(std::string::npos, rig.FirstLineOf(KeepAliveEvent::CheckFailing).find(
                                             "not acted on while held after a reset loop: still feeding"))
                << rig.FirstLineOf(KeepAliveEvent::CheckFailing);
        } else {
            EXPECT_EQ(std::vector<unsigned long long>{0}, rig.WriteTimes()) << "armed, then nothing";
            EXPECT_TRUE(rig.LinesOf(KeepAliveEvent::Held).empty());
        }
        EXPECT_EQ(c.held, rig.owner.last.held);
        EXPECT_EQ(c.held ? c.resets : 0u, rig.owner.last.held ? rig.owner.last.heldResets : 0u);
        ASSERT_GE(rig.metrics.published.size(), 2u);
        EXPECT_EQ(c.held, rig.metrics.published[1].held) << "the first round's metrics";
    }
}

// The hold ends after the checks passed for W without a break; from then on
// a failing check is acted on again.
TEST(ResetLimit, HoldEndsAfterTheWindowOfPassing) {
    Rig rig("--timeout 10 --interval 3 --reset-limit 1/30s");
    rig.records.history = History({Entry(ResetKind::Watchdog, 10)});
    // Rounds at 3, 6, ... s: failing until 9 s, passing 12 to 24 s, failing at 27 s (a break), then
    // passing from 30 s on: 30 s of passing at 60 s; failing again from 75 s.
    std::vector<CheckVerdict> verdicts = {kFail, kFail, kFail, kPass, kPass, kPass, kPass, kPass, kFail};
    for (int i = 0; i < 15; ++i) verdicts.push_back(kPass);
    verdicts.push_back(kFail);
    rig.AddCheck(Verdicts(verdicts));
    rig.RunFor(100000);

    ASSERT_EQ(1u, rig.LinesOf(KeepAliveEvent::HoldEnded).size());
    EXPECT_EQ("hold ended: the checks passed for 30 s without a break; failing checks are acted on again",
              rig.FirstLineOf(KeepAliveEvent::HoldEnded));
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::Held, KeepAliveEvent::HoldEnded,
                                           KeepAliveEvent::Stopped}),
              rig.Steps());
    EXPECT_EQ(Every(0, 3000, 72000), rig.WriteTimes()) << "fed while held, failing or not; then only while passing";
    EXPECT_TRUE(rig.board.ResetBy(rig.clock.NowMs())) << "the failure at 75 s is acted on";
    // Metrics: the arming's, then one per round, 3 s apart.
    ASSERT_GE(rig.metrics.published.size(), 21u);
    EXPECT_TRUE(rig.metrics.published[19].held) << "57 s: 27 s of passing since the break at 27 s";
    EXPECT_FALSE(rig.metrics.published[20].held) << "60 s: 30 s of passing";
    EXPECT_FALSE(rig.owner.last.held);
    EXPECT_FALSE(rig.metrics.published.back().held);
}

// A pause fed a failing machine until it ran out; then feeding stopped. A
// pause that came while the board was about to run out fed at once.
TEST(Pause, FeedsUntilItRunsOutThenTheFailureIsActedOn) {
    Rig rig("--timeout 10 --interval 4");
    rig.AddCheck(Always(kFail));
    rig.PauseAt(9000, 20, "update HMI");  // rounds at 4 and 8 s did not feed: the board runs out at 10 s
    rig.RunFor(45000);

    EXPECT_EQ((std::vector<unsigned long long>{0, 9000, 13000, 17000, 21000, 25000}), rig.WriteTimes())
        << "fed at once when woken, then each round until the pause ran out at 29 s";
    EXPECT_TRUE(rig.board.ResetBy(rig.clock.NowMs())) << "10 s after the last feed";
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::Paused,
                                           KeepAliveEvent::PauseEnded, KeepAliveEvent::Stopped}),
              rig.Steps());
    // The wall clock at the wake: the fake's epoch plus 1000 s, plus 9 s; UTC+01:00.
    EXPECT_EQ("paused until 07:17 ('update HMI'): checks are shown, not acted on, and the watchdog is fed whatever "
              "they say, with no repair and no restart; it resumes by itself then, or at keepalive resume",
              rig.FirstLineOf(KeepAliveEvent::Paused));
    EXPECT_EQ("pause ended at 07:17 as planned: failing checks are acted on again",
              rig.FirstLineOf(KeepAliveEvent::PauseEnded));
    const std::vector<std::string> failing = rig.LinesOf(KeepAliveEvent::CheckFailing);
    ASSERT_EQ(3u, failing.size()) << "acting, paused, acting again";  // before the lines are indexed
    EXPECT_NE(std::string::npos, failing[0].find("feeding stopped")) << failing[0];
    EXPECT_EQ("check failing: process hmi.exe not running; not acted on while paused until 07:17 ('update HMI'): "
              "still feeding",
              failing[1]);
    EXPECT_NE(std::string::npos, failing[2].find("feeding stopped")) << failing[2];
    EXPECT_FALSE(rig.owner.last.paused);
    EXPECT_EQ(1u, rig.owner.last.requestAnswered);
    EXPECT_EQ("", cli::OwnerText(rig.owner.last.requestRefused));
}

// While paused, the owner page and the metrics say until when, and why.
TEST(Pause, TheOwnerPageAndTheMetricsShowIt) {
    Rig rig("--timeout 10 --interval 3");
    rig.AddCheck(Always(kPass));
    rig.PauseAt(4000, 3600, "update HMI");
    rig.RunFor(10000);

    ASSERT_GE(rig.metrics.published.size(), 2u);
    const cli::MetricsSnapshot &last = rig.metrics.published[rig.metrics.published.size() - 2];  // the last round's
    EXPECT_TRUE(last.paused);
    EXPECT_EQ(kNow + 4 + 3600, last.pausedUntilUnixSeconds);
    EXPECT_FALSE(rig.metrics.published.front().paused);
    EXPECT_TRUE(rig.owner.last.paused);
    EXPECT_EQ(kNow + 4 + 3600, rig.owner.last.pausedUntilUnix);
    EXPECT_EQ(60, rig.owner.last.pausedUntilOffsetMinutes);
    EXPECT_EQ("update HMI", cli::OwnerText(rig.owner.last.pauseReason));
    EXPECT_EQ((std::vector<unsigned long long>{0, 3000, 4000, 7000}), rig.WriteTimes())
        << "the request's own round at 4 s; the rounds go on from there";
}

// keepalive resume ends a pause and a hold at once: the next failing round is acted on.
TEST(Pause, ResumeEndsAPauseAndAHold) {
    Rig rig("--timeout 10 --interval 3");
    rig.records.history = History({Entry(ResetKind::Watchdog, 300), Entry(ResetKind::Watchdog, 200),
                                   Entry(ResetKind::Restart, 100)});
    rig.AddCheck(Always(kFail));
    rig.PauseAt(5000, 3600, "");
    rig.ResumeAt(14000);
    rig.RunFor(40000);

    EXPECT_EQ((std::vector<unsigned long long>{0, 3000, 5000, 8000, 11000}), rig.WriteTimes())
        << "held, then paused, both fed; nothing from the resume on";
    EXPECT_TRUE(rig.board.ResetBy(rig.clock.NowMs()));
    EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::Held, KeepAliveEvent::Paused,
                                           KeepAliveEvent::PauseEnded, KeepAliveEvent::HoldEnded,
                                           KeepAliveEvent::Stopped}),
              rig.Steps());
    EXPECT_EQ("pause ended by keepalive resume: failing checks are acted on again",
              rig.FirstLineOf(KeepAliveEvent::PauseEnded));
    EXPECT_EQ("hold ended by keepalive resume: failing checks are acted on again",
              rig.FirstLineOf(KeepAliveEvent::HoldEnded));
    EXPECT_FALSE(rig.owner.last.paused);
    EXPECT_FALSE(rig.owner.last.held);
    EXPECT_EQ(2u, rig.owner.last.requestAnswered);
}

// What another program wrote on the page is checked again: a pause past 24 h
// or a reason of two lines is refused, said, and answered on the owner page.
TEST(Pause, TheKeepAliveRefusesWhatItWouldNotHaveBeenSent) {
    const struct {
        unsigned long long seconds;
        std::string reason;
        const char *why;
    } cases[] = {
        {86401, "", "a pause of 86401 s is longer than 24 h, the longest pause"},
        {60, "a\r\nfake line", "the reason is not one line of text: it holds a control character"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig("--timeout 10 --interval 3");
        rig.AddCheck(Always(kFail));
        rig.PauseAt(2000, c.seconds, c.reason);
        rig.RunFor(20000);
        EXPECT_TRUE(rig.board.ResetBy(rig.clock.NowMs())) << "not paused";
        EXPECT_EQ((std::vector<KeepAliveEvent>{KeepAliveEvent::Started, KeepAliveEvent::RequestRefused,
                                               KeepAliveEvent::Stopped}),
                  rig.Steps());
        EXPECT_EQ(std::string("refused a request on the keep-alive's request page: ") + c.why,
                  rig.FirstLineOf(KeepAliveEvent::RequestRefused));
        EXPECT_EQ(1u, rig.owner.last.requestAnswered);
        EXPECT_EQ(c.why, cli::OwnerText(rig.owner.last.requestRefused));
        EXPECT_FALSE(rig.owner.last.paused);
    }
}

}  // namespace
