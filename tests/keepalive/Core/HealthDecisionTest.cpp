// The decisions of a round and its event lines, in-process as tables.
#include <gtest/gtest.h>

#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

// Starts at index 0 because Words() yields the options alone. When it answers false, the reason is
// in `error`, which the caller prints.
bool Parse(const std::vector<std::string> &args, cli::KeepAlivePlan &plan, std::string &error) {
    return cli::ParseKeepAliveOptions(args, 0, plan, error);
}

// A plan built by hand, past the option parser, so nothing here is checked or derived. What isn't
// set stays at its `= {}` value, and the unit then reads as seconds: the started line below says
// "counter 60 seconds" for a timeout of 60.
cli::KeepAlivePlan Plan(unsigned timeout, unsigned interval, unsigned long long grace) {
    cli::KeepAlivePlan plan = {};
    // One number serves for all three only while the count is in seconds. A case that switches the
    // unit to minutes leaves these as they are, so it can't rely on them as a matching count.
    plan.requestedSeconds = plan.effectiveSeconds = plan.counter = timeout;
    plan.intervalSeconds = interval;
    plan.startupGraceSeconds = grace;
    return plan;
}

TEST(HealthDecision, FeedsWhenAllPassOrDuringTheGrace) {
    const cli::KeepAlivePlan plan = Plan(90, 30, 60);
    // The grace is given in seconds and the time since the start in milliseconds. Its end is
    // exclusive: 60 s covers 0 to 59999, and 60000 is already outside.
    EXPECT_TRUE(cli::InStartupGrace(plan, 0));
    EXPECT_TRUE(cli::InStartupGrace(plan, 59999));
    EXPECT_FALSE(cli::InStartupGrace(plan, 60000));
    EXPECT_FALSE(cli::InStartupGrace(Plan(90, 30, 0), 0)) << "no grace by default";

    struct Case {
        // Index of the first check that fails, -1 when none does. 0 is therefore a failure, not
        // "nothing wrong".
        int firstFailing;
        bool inGrace, feed;
    } cases[] = {{-1, false, true}, {-1, true, true}, {0, true, true}, {0, false, false}, {3, false, false}};
    for (const Case &c : cases) EXPECT_EQ(c.feed, cli::ShouldFeed({c.firstFailing, c.inGrace})) << c.firstFailing;
}

// A repair under way feeds whatever the checks say; a restart Windows
// accepted feeds nothing, whatever they say; the grace shows the checks
// and does not act on them.
TEST(HealthDecision, RepairsFeedAndAnAcceptedRestartDoesNot) {
    // The rows fix the precedence: an accepted restart beats a repair (fourth row) and the grace
    // (third row), and either of those beats a failing check.
    struct Case {
        int firstFailing;
        bool inGrace, repairFeeds, restarting, feed, act;
    } cases[] = {
        {0, false, true, false, true, true},    {-1, false, false, true, false, true},
        {-1, true, false, true, false, false},  {0, false, true, true, false, true},
        {0, true, false, false, true, false},   {0, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        // The repair and restart facts are set by name below, so two neighbouring flags can't be
        // swapped unnoticed in the braces.
        cli::RoundFacts facts = {c.firstFailing, c.inGrace};
        facts.repairFeeds = c.repairFeeds;
        facts.restarting = c.restarting;
        EXPECT_EQ(c.feed, cli::ShouldFeed(facts)) << c.firstFailing << c.inGrace << c.repairFeeds << c.restarting;
        // This follows the grace alone: the second row has no failing check and still expects
        // true. It tells whether a failure would count, not that there is one.
        EXPECT_EQ(c.act, cli::ActsOnFailure(facts)) << c.inGrace;
    }
}

TEST(HealthDecision, EachChangeOfStateIsSaidOnce) {
    using cli::HealthChange;
    // The rows are one sequence, not separate cases: each expectation depends on the rounds before
    // it, so a row added or moved can change what later ones must say. A first round that passes
    // says nothing, as there was no failure to end.
    struct Round {
        int firstFailing;
        bool inGrace;
        HealthChange said;
    } rounds[] = {
        {-1, true, HealthChange::None},     {0, true, HealthChange::Failing},  {0, true, HealthChange::None},
        {0, false, HealthChange::Failing},  // the grace ended: now it counts
        {0, false, HealthChange::None},     {2, false, HealthChange::Failing},  // another check first
        {2, false, HealthChange::None},     {-1, false, HealthChange::Passing}, {-1, false, HealthChange::None},
        {2, false, HealthChange::Failing},  {-1, false, HealthChange::Passing},
    };
    // One memory for the whole sequence; a new one each round would report every failure as a
    // change.
    cli::HealthMemory memory;
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; ++i)
        EXPECT_EQ(rounds[i].said, cli::NoteHealth(memory, {rounds[i].firstFailing, rounds[i].inGrace})) << "round " << i;
}

TEST(HealthDecision, PlanChangesAndFailedRefreshesAreSaidOncePerEpisode) {
    cli::HealthMemory memory;
    cli::KeepAlivePlan plan = Plan(300, 100, 0);
    // With the unit at minutes, a finding of {1, 1} (Active, then unit) is the one that matches
    // the plan.
    plan.unit = cli::kUnitMinute;
    using cli::RestoreChange;
    const RestoreChange kNone = RestoreChange::None, kRestored = RestoreChange::Restored,
                        kNot = RestoreChange::NotRestored, kAgain = RestoreChange::RestoredAgain;
    // A sequence again. What silences a repeat is the same finding as in the round before: {1, 0}
    // twice is said once, {1, 0} then {0, 1} is said twice, and a matching {1, 1} between makes
    // the next {1, 0} news again. While restoring fails, a different finding stays silent too.
    const struct {
        cli::PlanFinding found;
        bool restoreFailed;
        bool changed;
        RestoreChange said;
    } rounds[] = {
        {{1, 1}, false, false, kNone}, {{1, 0}, false, true, kRestored}, {{1, 0}, false, true, kNone},  // changed back every round
        {{1, 1}, false, false, kNone}, {{1, 0}, false, true, kRestored}, {{0, 1}, false, true, kRestored},  // another change at once
        {{0, 0}, false, true, kRestored}, {{-1, -1}, false, true, kRestored}, {{1, 1}, false, false, kNone},
        // Putting it back fails: said once while it lasts, whatever is found meanwhile, then its end.
        {{0, 1}, true, true, kNot}, {{0, 1}, true, true, kNone}, {{0, 0}, true, true, kNone},
        {{0, 0}, false, true, kAgain}, {{0, 0}, false, true, kNone}, {{1, 1}, false, false, kNone},
        // Another program puts it back itself: that ends the failure as well.
        {{1, 0}, true, true, kNot}, {{1, 1}, false, false, kAgain}, {{1, 0}, false, true, kRestored},
    };
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; ++i) {
        // PlanChanged gets no memory and judges this round's finding alone, so it stays true in
        // rounds where nothing is said.
        EXPECT_EQ(rounds[i].changed, cli::PlanChanged(plan, rounds[i].found)) << i;
        EXPECT_EQ(rounds[i].said, cli::NotePlanRestore(memory, plan, rounds[i].found, rounds[i].restoreFailed)) << i;
    }
    using cli::RefreshChange;
    // Uses the memory the restore rounds left behind: refresh failures are an episode of their
    // own, so the first one is still said.
    const bool failed[] = {true, true, false, false, true};
    const RefreshChange said[] = {RefreshChange::Failing, RefreshChange::None, RefreshChange::WorksAgain,
                                  RefreshChange::None, RefreshChange::Failing};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(said[i], cli::NoteRefresh(memory, failed[i])) << i;
}

TEST(HealthDecision, BoardTimeLeftAndNextRound) {
    const cli::KeepAlivePlan plan = Plan(90, 30, 0);
    EXPECT_EQ(90000u, cli::BoardLeftMs(plan, 0));
    // Counted from the last write: 90 s less 60000 ms leaves 30000. Past the end the result stays
    // at 0 and doesn't wrap around.
    EXPECT_EQ(30000u, cli::BoardLeftMs(plan, 60000));
    EXPECT_EQ(0u, cli::BoardLeftMs(plan, 90000));
    EXPECT_EQ(0u, cli::BoardLeftMs(plan, 500000));
    EXPECT_EQ(30000u, cli::NextRoundDelayMs(plan, false));
    EXPECT_EQ(1000u, cli::NextRoundDelayMs(plan, true)) << "a failed refresh is retried after 1 s";
}

TEST(KeepAliveTexts, EventLines) {
    // The same plan is changed step by step down the test, so each expected line holds only for
    // the fields set above it.
    cli::KeepAlivePlan plan = Plan(60, 20, 0);
    plan.requiredProcesses = {"hmi.exe"};
    plan.heartbeatFiles = {"C:\\app\\alive"};
    plan.heartbeatAgeSeconds = 60;
    plan.checkCommands = {"check.cmd"};
    plan.checkTimeoutSeconds = 20;
    plan.minFreeMemoryMB = 200;
    plan.startupGraceSeconds = 120;
    plan.shutdownUnit = cli::kUnitMinute;
    plan.shutdownCounter = 10;
    // Nothing derives this here: it has to agree by hand with 10 minutes, 10 * 60 = 600.
    plan.shutdownSeconds = 600;
    EXPECT_EQ("keep-alive started (process 8): timeout 60 s (counter 60 seconds), refresh every 20 s; checks: "
              "process hmi.exe, heartbeat C:\\app\\alive within 60 s, command \"check.cmd\" within 20 s, free "
              "memory at least 200 MB; on failure Windows is restarted in order before the board resets (restart "
              "timeout 600 s); start-up grace 120 s; a shutdown leaves 10 minutes; stop with Ctrl+C or "
              "\"Tarrow_WDT_Cli keepalive stop\"",
              cli::KeepAliveStartedLine(plan, 8));
    // Position 0 means the line begins with this text. The third argument switches both the
    // opening and the way to stop it to the service's wording.
    EXPECT_EQ(0u, cli::KeepAliveStartedLine(plan, 8, true).find("keep-alive service started (process 8)"));
    EXPECT_NE(std::string::npos, cli::KeepAliveStartedLine(plan, 8, true).find("stop with the service manager or"));

    // 40001 ms is shown as 41 s: part of a second rounds up.
    EXPECT_EQ("check failing: process hmi.exe not running; feeding stopped, the board resets in 41 s unless the "
              "checks pass again",
              cli::CheckFailingLine("process hmi.exe not running", false, 40001, 0));
    // During the grace the 30000 ms left of it are shown, and the board's 60000 ms don't appear.
    EXPECT_EQ("check failing: free memory 1 MB, below 2 MB; still feeding during the start-up grace, 30 s left",
              cli::CheckFailingLine("free memory 1 MB, below 2 MB", true, 60000, 30000));
    EXPECT_EQ("all checks pass again: feeding resumed", cli::ChecksPassingLine());
    EXPECT_EQ(0u, cli::RefreshFailedLine(-1).find("refresh failed: the port-I/O provider"));
    // The same second that NextRoundDelayMs gives after a failed refresh; the two have to change
    // together.
    EXPECT_NE(std::string::npos, cli::RefreshFailedLine(-1).find("trying again every 1 s"));

    plan.unit = cli::kUnitMinute;
    // Only what differs from the plan is named as found, here the unit, while the restored part
    // names both values.
    EXPECT_EQ("another program changed the watchdog (found count unit second); restored Active 1 and count unit minute",
              cli::PlanChangedLine(plan, 1, 0));
    EXPECT_EQ("another program changed the watchdog (found Active 0 and count unit second); restored Active 1 and "
              "count unit minute",
              cli::PlanChangedLine(plan, 0, 0));

    EXPECT_EQ("keep-alive stopped for shutdown: counter 10 minutes written; the board resets unless the system is "
              "back and refreshing it within 600 s",
              cli::KeepAliveShutdownLine(plan));
    // The zero counter alone selects this text; the 600 s still in the plan are not mentioned.
    plan.shutdownCounter = 0;
    EXPECT_EQ("keep-alive stopped for shutdown: counter 0 written, the watchdog is disabled",
              cli::KeepAliveShutdownLine(plan));
    EXPECT_EQ("2026-03-09 07:05:00 all checks pass again: feeding resumed",
              cli::LogLine({2026, 3, 9, 7, 5, 0}, cli::ChecksPassingLine()));

    cli::KeepAliveOwner service = {42, 300, 100, true, true, {}};
    EXPECT_EQ(0u, cli::AnotherKeepAliveText(service).find("the keep-alive service is running (process 42"));
    EXPECT_EQ("keep-alive service (process 42) stopped\n", cli::KeepAliveEndedLine(service));
}

// The options are parsed by the real parser for each row, so the limits rest on the plan a user
// would get. The facts are, in order: the round is healthy, the bus was held all along, the
// milliseconds since the last write, and a flag that brings the limit 4 s forward.
struct OutsideLockCase {
    const char *options;
    cli::BusHeldFacts facts;
    bool write;
};

// The write without the lock comes only for a healthy round, after the bus
// was held at every refresh since the last write, and only once the next
// refresh could come too late: the retry, the metrics file's reads, the
// checks at their slowest and five calls at their full second, with half a
// second to spare.
TEST(HealthDecision, WritesWithoutTheLockOnlyInTheLastRoundBeforeTheBoardRunsOut) {
    // For 20 s: 1 s retry, 5 s of calls and 0.5 s spare make 6.5 s, so the write is due from 20000
    // - 6500 = 13500 ms. A check of up to 2 s moves that to 11500, the last flag to 9500. Rows in
    // pairs one millisecond apart fix the limit as inclusive. The two rows at 19000 are well past
    // it, so only their false fact holds the write back.
    const OutsideLockCase cases[] = {
        {"--timeout 20 --interval 5", {true, true, 13499, false}, false},
        {"--timeout 20 --interval 5", {true, true, 13500, false}, true},
        {"--timeout 20 --interval 5", {true, true, 9499, true}, false},
        {"--timeout 20 --interval 5", {true, true, 9500, true}, true},
        {"--timeout 20 --interval 5 --check-command a --check-timeout 2", {true, true, 11499, false}, false},
        {"--timeout 20 --interval 5 --check-command a --check-timeout 2", {true, true, 11500, false}, true},
        {"--timeout 20 --interval 5", {false, true, 19000, false}, false},  // a check fails: the board decides
        {"--timeout 20 --interval 5", {true, false, 19000, false}, false},  // not held all along
        {"--timeout 7 --interval 1", {true, true, 499, false}, false},
        {"--timeout 7 --interval 1", {true, true, 500, false}, true},  // the next refresh could be 6.5 s off
    };
    for (const OutsideLockCase &c : cases) {
        SCOPED_TRACE(std::string(c.options) + " after " + std::to_string(c.facts.sinceWriteMs) + " ms");
        cli::KeepAlivePlan plan;
        std::string error;
        // Options that don't parse end the whole test here, since a half-filled plan would make
        // the decision below meaningless.
        ASSERT_TRUE(Parse(Words(c.options), plan, error)) << error;
        EXPECT_EQ(c.write, cli::WriteOutsideLock(plan, c.facts));
    }
}

}  // namespace
