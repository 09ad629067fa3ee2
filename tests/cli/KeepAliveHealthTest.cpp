// The keep-alive's health-check options, the decisions of a round and the
// event texts, in-process as tables.
#include <gtest/gtest.h>


#include "KeepAlive/Checks/HealthCheckTexts.h"
#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {


// Reads from position 0, so the list must hold options only, without the words of a command before
// them. On success the plan is filled; on refusal the return is false and the reason is in error.
bool Parse(const std::vector<std::string> &args, cli::KeepAlivePlan &plan, std::string &error) {
    return cli::ParseKeepAliveOptions(args, 0, plan, error);
}

// One line sets each repeatable check and leaves the derived values to their defaults; the second
// line then shows that a plan without checks has none.
TEST(KeepAliveOptions, HealthChecksAndTheirDefaults) {
    cli::KeepAlivePlan plan;
    std::string error;
    ASSERT_TRUE(Parse(Words("--timeout 301 --require-process hmi.exe --require-process=db.exe "
                            "--heartbeat-file C:\\app\\alive --check-command ping.exe --min-free-memory 200"),
                      plan, error))
        << error;
    // A repeated option adds to its list in the order given, and both spellings, with a space and
    // with "=", end up in the same list.
    EXPECT_EQ((std::vector<std::string>{"hmi.exe", "db.exe"}), plan.requiredProcesses);
    EXPECT_EQ(std::vector<std::string>{"C:\\app\\alive"}, plan.heartbeatFiles);
    EXPECT_EQ(std::vector<std::string>{"ping.exe"}, plan.checkCommands);
    // 301 s is counted in minutes and rounds up to 6, so the watchdog's timeout is 360 s. The
    // default heartbeat age follows that effective value, not the 301 typed.
    EXPECT_EQ(360u, plan.heartbeatAgeSeconds) << "T as the watchdog counts it";
    // The default interval is a third of the timeout as typed: 301 / 3 = 100 in whole seconds. A
    // third of the effective 360 s would be 120.
    EXPECT_EQ(100u, plan.intervalSeconds);
    EXPECT_EQ(100u, plan.checkTimeoutSeconds) << "the interval";
    EXPECT_EQ(200u, plan.minFreeMemoryMB);
    EXPECT_EQ(0u, plan.startupGraceSeconds);
    EXPECT_EQ(0u, plan.shutdownCounter);
    EXPECT_EQ("", plan.logFile);
    EXPECT_EQ("", plan.metricsFile);
    EXPECT_TRUE(cli::HasHealthChecks(plan));

    // The same plan object is parsed into again. The lists of the first line must be gone
    // afterwards, so a successful parse replaces the plan rather than adding to it.
    ASSERT_TRUE(Parse(Words("--timeout 90"), plan, error)) << error;
    EXPECT_FALSE(cli::HasHealthChecks(plan));
    EXPECT_EQ(90u, plan.heartbeatAgeSeconds);
}

// One accepted line and the durations it must give, all in seconds except shutdownCounter, which
// counts in shutdownUnit. metrics comes last with a default, so rows without a metrics file can
// leave it out.
struct DurationCase {
    const char *line;
    unsigned long long heartbeatAge, checkTimeout, grace;
    cli::CountUnit shutdownUnit;
    unsigned shutdownCounter, shutdownSeconds;
    const char *log;
    const char *metrics = "";
};

// Every duration takes a plain number of seconds or a unit suffix, and the shutdown timeout is
// turned into unit and counter like the main one: 200 stays 200 seconds, while 301 becomes 6
// minutes, thus 360 s. Zero is valid for the grace and for the shutdown timeout, where it means no
// grace and a disabled watchdog.
TEST(KeepAliveOptions, DurationsFollowTheTimeoutsRules) {
    // The first row sits just inside the fit rule tested further down: interval 30 + check 54 +
    // heartbeat file 0.5 + library calls 5 = 89.5 s, below the timeout of 90. In the other rows
    // the check time-out falls back to the interval, 30 s for 90 and 200 s for 10m.
    const DurationCase cases[] = {
        {"--timeout 90 --heartbeat-file f --heartbeat-age 1m --check-command c --check-timeout 54s", 60, 54, 0,
         cli::kUnitSecond, 0, 0, ""},
        {"--timeout 90 --startup-grace 5m --shutdown-timeout 0", 90, 30, 300, cli::kUnitSecond, 0, 0, ""},
        {"--timeout 90 --shutdown-timeout=10m --log C:\\logs\\ka.log --metrics-file=C:\\prom\\wdt.prom", 90, 30, 0,
         cli::kUnitMinute, 10, 600, "C:\\logs\\ka.log", "C:\\prom\\wdt.prom"},
        {"--timeout 10m --shutdown-timeout 200", 600, 200, 0, cli::kUnitSecond, 200, 200, ""},
        {"--timeout 10m --shutdown-timeout 301 --startup-grace=0", 600, 200, 0, cli::kUnitMinute, 6, 360, ""},
    };
    for (const DurationCase &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(Parse(Words(c.line), plan, error)) << error;
        EXPECT_EQ(c.heartbeatAge, plan.heartbeatAgeSeconds);
        EXPECT_EQ(c.checkTimeout, plan.checkTimeoutSeconds);
        EXPECT_EQ(c.grace, plan.startupGraceSeconds);
        EXPECT_EQ(c.shutdownCounter, plan.shutdownCounter);
        // With a counter of 0 there is nothing to count, so the unit has no meaning and is not
        // compared.
        if (c.shutdownCounter) EXPECT_EQ(c.shutdownUnit, plan.shutdownUnit);
        EXPECT_EQ(c.shutdownSeconds, plan.shutdownSeconds);
        EXPECT_EQ(c.log, plan.logFile);
        EXPECT_EQ(c.metrics, plan.metricsFile);
    }
}

// A line that must be refused, with two fragments of its message: named says what is wrong,
// accepted says what would be taken instead. The arguments are separate elements because some rows
// hold an empty argument or one with spaces inside.
struct Refused {
    std::vector<std::string> args;
    const char *named;
    const char *accepted;
};

// Each row breaks one rule, with the rest of the line valid, so that the message can only come
// from that rule. For example, the row with two heartbeat ages also gives a heartbeat file;
// without it, the complaint about the absent file could come first.
TEST(KeepAliveOptions, EveryBadOptionOrValueGetsOneLine) {
    // Options for a single value may appear once, while the check options may be repeated with
    // different values. An option that tunes a check is refused when that check is not on the
    // line, so a setting without effect does not pass unnoticed.
    const Refused cases[] = {
        {{"--timeout", "90", "--require-process"}, "--require-process needs a value", "hmi.exe"},
        {{"--timeout", "90", "--require-process="}, "--require-process needs a value", "hmi.exe"},
        {{"--timeout", "90", "--heartbeat-file", ""}, "--heartbeat-file needs a value", "path"},
        {{"--timeout", "90", "--check-command"}, "--check-command needs a value", "command line"},
        {{"--timeout", "90", "--log"}, "--log needs a value", "log file"},
        {{"--timeout", "90", "--log", "a", "--log", "b"}, "--log is given twice", "once"},
        {{"--timeout", "90", "--metrics-file="}, "--metrics-file needs a value", ".prom file"},
        {{"--timeout", "90", "--heartbeat-file", "f", "--heartbeat-age", "0"}, "\"0\" is zero", "\"90s\""},
        {{"--timeout", "90", "--heartbeat-file", "f", "--heartbeat-age", "5h"}, "\"5h\" is not a duration", "\"5m\""},
        {{"--timeout", "90", "--heartbeat-age", "60"}, "--heartbeat-age needs --heartbeat-file", "file"},
        {{"--timeout", "90", "--heartbeat-file", "f", "--heartbeat-age", "1", "--heartbeat-age", "2"},
         "--heartbeat-age is given twice", "once"},
        {{"--timeout", "90", "--check-command", "c", "--check-timeout", "90"}, "\"90\" is not below the timeout",
         "1 to 89 seconds"},
        {{"--timeout", "90", "--check-command", "c", "--check-timeout", "0"}, "\"0\" is zero", "1 to 89"},
        {{"--timeout", "90", "--check-command", "c", "--check-timeout", "x"}, "\"x\" is not a duration", "1 to 89"},
        {{"--timeout", "90", "--check-timeout", "5"}, "--check-timeout needs --check-command", "command"},
        {{"--timeout", "90", "--min-free-memory", "0"}, "\"0\" is zero", "whole megabytes"},
        {{"--timeout", "90", "--min-free-memory", "1.5"}, "\"1.5\" is not a number", "whole megabytes"},
        {{"--timeout", "90", "--min-free-memory", "200MB"}, "\"200MB\" is not a number", "whole megabytes"},
        {{"--timeout", "90", "--min-free-memory", "-1"}, "\"-1\" is not a number", "whole megabytes"},
        {{"--timeout", "90", "--startup-grace", "-1"}, "\"-1\" is not a duration", "\"90s\""},
        {{"--timeout", "90", "--startup-grace", "1", "--startup-grace", "2"}, "--startup-grace is given twice", "once"},
        {{"--timeout", "90", "--shutdown-timeout", "256m"}, "\"256m\" is longer", "255 minutes"},
        {{"--timeout", "90", "--shutdown-timeout", "soon"}, "\"soon\" is not a duration", "use 0"},
        {{"--timeout", "90", "--shutdown-timeout="}, "\"\" is not a duration", "use 0"},
        {{"--timeout", "90", "--disable-on-exit=yes"}, "\"--disable-on-exit=yes\"", "--require-process NAME"},
        {{"--timeout", "90", "--heartbeat"}, "unknown option \"--heartbeat\"", "--heartbeat-file PATH"},
        {{"--require-process", "hmi.exe"}, "needs --timeout", "--timeout T"},
        // The same check twice would write one metric series twice; names and paths are the same in any case.
        {{"--timeout", "90", "--require-process", "hmi.exe", "--require-process", "a.exe", "--require-process",
          "HMI.exe"},
         "--require-process \"HMI.exe\" is given twice", "each check once"},
        {{"--timeout", "90", "--heartbeat-file", "C:\\app\\alive", "--heartbeat-file=c:\\APP\\alive"},
         "--heartbeat-file \"c:\\APP\\alive\" is given twice", "each check once"},
        {{"--timeout", "90", "--check-command", "ping.exe -n 1 db", "--check-command", "ping.exe -n 1 db"},
         "--check-command \"ping.exe -n 1 db\" is given twice", "each check once"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.named);
        cli::KeepAlivePlan plan;
        // A marker that no row would produce: storing --timeout 90 would make the counter 90.
        // Finding 77 afterwards shows that the parser did not write to the caller's plan before it
        // had accepted the whole line.
        plan.counter = 77;
        std::string error;
        EXPECT_FALSE(Parse(c.args, plan, error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_NE(std::string::npos, error.find(c.accepted)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << "one line only";
        EXPECT_EQ(77u, plan.counter) << "a refused line leaves the plan alone";
    }
}

// checkTimeout is the value an accepted plan must end up with, given or chosen. refusal is a
// fragment of the message and is read only in rows where checkTimeout is 0.
struct FitCase {
    const char *line;
    unsigned checkTimeout;  // 0: refused
    const char *refusal;
};

// The interval, every check command at its time-out and a second of bus
// wait for each of the round's five library calls before its feed must stay
// below the timeout; a check time-out left out is chosen to fit. Each pair
// of rows is the boundary: one second more is refused.
TEST(KeepAliveOptions, APlanWhoseHealthyRoundCouldFeedLateIsRefused) {
    // The comparison is strict. With interval 3 and two commands, 3 + 2 * 2 + 5 = 12 is below 14,
    // but 3 + 2 * 3 + 5 = 14 is not. A check time-out left out becomes the interval, or the
    // largest whole second that fits if that is less: interval 6 with one file and one command
    // leaves 14 - 6 - 0.5 - 5 = 2.5, so 2. If not even 1 s fits, the plan is refused.
    const FitCase cases[] = {
        {"--timeout 7 --interval 1", 1, ""},
        {"--timeout 6 --interval 1", 0,
         "a healthy round could refresh the watchdog 6 s after the last refresh (the interval of 1 s + 5 s for the "
         "round's 5 library calls before its feed, each of which may wait up to 1 s for the ISA bus), not within its "
         "timeout of 6 s; shorten --interval, or lengthen --timeout"},
        // Accepted before: five waits just under a second each starved it.
        {"--timeout 3 --interval 1", 0, "6 s after the last refresh"},
        {"--timeout 14 --interval 3 --check-command a --check-command b", 2, ""},
        {"--timeout 14 --interval 3 --check-command a --check-command b --check-timeout 3", 0,
         "14 s after the last refresh (the interval of 3 s + 2 check commands of up to 3 s + 5 s"},
        {"--timeout 14 --interval 7 --check-command a", 1, ""},
        {"--timeout 14 --interval 8 --check-command a", 0, "14 s after the last refresh"},  // not even 1 s fits
        {"--timeout 5m --interval 4m --check-command a --check-timeout 54", 54, ""},
        {"--timeout 5m --interval 4m --check-command a --check-timeout 55", 0, "not within its timeout of 300 s"},
        {"--timeout 90 --check-command a", 30, ""},  // the interval, when it fits
        {"--timeout 10 --interval 7 --check-command a --check-timeout 5", 0,
         "a healthy round could refresh the watchdog 17 s after the last refresh (the interval of 7 s + 1 check "
         "command of up to 5 s + 5 s for the round's 5 library calls before its feed"},
        // Each heartbeat file may take its half second to answer.
        {"--timeout 8 --heartbeat-file a", 2, ""},
        {"--timeout 8 --heartbeat-file a --heartbeat-file b", 0,
         "8 s after the last refresh (the interval of 2 s + 2 heartbeat files of up to 0.5 s + 5 s for the round's 5 "
         "library calls before its feed"},
        {"--timeout 14 --interval 6 --heartbeat-file a --check-command c", 2, ""},
        {"--timeout 14 --interval 7 --heartbeat-file a --check-command c --check-timeout 2", 0,
         "14.5 s after the last refresh (the interval of 7 s + 1 check command of up to 2 s + 1 heartbeat file of up "
         "to 0.5 s + 5 s"},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        std::string error;
        // The expected result is derived from checkTimeout, so a row with 0 there must be refused
        // and any other row accepted.
        EXPECT_EQ(c.checkTimeout != 0, Parse(Words(c.line), plan, error)) << error;
        // Rows without a check command still get a check time-out, the interval, which is why
        // "--timeout 7 --interval 1" expects 1.
        if (c.checkTimeout) EXPECT_EQ(c.checkTimeout, plan.checkTimeoutSeconds);
        else EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
    }
}

// The second argument is the index of the first option, which lets a caller pass its whole command
// line: 2 steps over "service install".
TEST(KeepAliveOptions, ParsesFromTheGivenPosition) {
    cli::KeepAlivePlan plan;
    std::string error;
    ASSERT_TRUE(cli::ParseKeepAliveOptions({"service", "install", "--timeout", "60"}, 2, plan, error)) << error;
    EXPECT_EQ(60u, plan.counter);
    // From index 1 the parser meets "install" first. A word that is not an option is refused, not
    // skipped.
    EXPECT_FALSE(cli::ParseKeepAliveOptions({"service", "install", "--timeout", "60"}, 1, plan, error));
    EXPECT_NE(std::string::npos, error.find("unknown option \"install\"")) << error;
}

// Builds a plan directly, without the parser, so neither the defaults nor the fit rule apply and
// fields not set here keep their initial values. Requested time, effective time and counter are
// equal, as they are for a timeout counted in seconds; a test that wants minutes sets the unit
// itself.
cli::KeepAlivePlan Plan(unsigned timeout, unsigned interval, unsigned long long grace) {
    cli::KeepAlivePlan plan = {};
    plan.requestedSeconds = plan.effectiveSeconds = plan.counter = timeout;
    plan.intervalSeconds = interval;
    plan.startupGraceSeconds = grace;
    return plan;
}

// The grace is given in seconds, but the elapsed time in milliseconds. A round feeds when no check
// fails, or when one does and the grace still runs.
TEST(HealthDecision, FeedsWhenAllPassOrDuringTheGrace) {
    const cli::KeepAlivePlan plan = Plan(90, 30, 60);
    EXPECT_TRUE(cli::InStartupGrace(plan, 0));
    // The end is exclusive: with a grace of 60 s, 59999 ms is still inside and 60000 ms is not.
    EXPECT_TRUE(cli::InStartupGrace(plan, 59999));
    EXPECT_FALSE(cli::InStartupGrace(plan, 60000));
    EXPECT_FALSE(cli::InStartupGrace(Plan(90, 30, 0), 0)) << "no grace by default";

    // firstFailing is the position of the first check that failed, and -1 means that all passed.
    // Position 0 is a real failure, so it must not be taken for "none".
    struct Case {
        int firstFailing;
        bool inGrace, feed;
    } cases[] = {{-1, false, true}, {-1, true, true}, {0, true, true}, {0, false, false}, {3, false, false}};
    for (const Case &c : cases) EXPECT_EQ(c.feed, cli::ShouldFeed({c.firstFailing, c.inGrace})) << c.firstFailing;
}

// The rounds run in order through one memory, and each expectation depends on the rows before it.
// A new row in the middle can change what the following ones must say.
TEST(HealthDecision, EachChangeOfStateIsSaidOnce) {
    using cli::HealthChange;
    // A failure is said again when its meaning changes, not only when it starts: once when the
    // grace ends, since feeding then stops, and once when a different check becomes the first to
    // fail. A passing first round says nothing, because the memory starts out as healthy.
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
    // Must live outside the loop; a fresh memory per round would report the same failure every
    // time.
    cli::HealthMemory memory;
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; ++i)
        EXPECT_EQ(rounds[i].said, cli::NoteHealth(memory, {rounds[i].firstFailing, rounds[i].inGrace})) << "round " << i;
}

// Two questions are kept apart: changed tells whether the board differs from the plan in this
// round, said whether that is worth a line. A difference that returns each round is still a
// change, but it is reported only the first time.
TEST(HealthDecision, PlanChangesAndFailedRefreshesAreSaidOncePerEpisode) {
    cli::HealthMemory memory;
    cli::KeepAlivePlan plan = Plan(300, 100, 0);
    // A finding holds the Active value and the count unit, and {1, 1} matches only a plan that
    // counts in minutes.
    plan.unit = cli::kUnitMinute;
    // A round that matches the plan ends the episode, so the same {1, 0} is said again after {1,
    // 1}. A different finding is said at once, without a matching round between. {-1, -1} equals
    // neither planned value and therefore counts as a change.
    const struct {
        cli::PlanFinding found;
        bool changed, said;
    } rounds[] = {
        {{1, 1}, false, false}, {{1, 0}, true, true},   {{1, 0}, true, false},  // changed back every round
        {{1, 1}, false, false}, {{1, 0}, true, true},   {{0, 1}, true, true},   // another change at once
        {{0, 0}, true, true},   {{-1, -1}, true, true}, {{1, 1}, false, false},
    };
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; ++i) {
        // PlanChanged takes no memory, so asking it first does not affect what NotePlanChanged
        // answers.
        EXPECT_EQ(rounds[i].changed, cli::PlanChanged(plan, rounds[i].found)) << i;
        EXPECT_EQ(rounds[i].said, cli::NotePlanChanged(memory, plan, rounds[i].found)) << i;
    }
    using cli::RefreshChange;
    // The flag is true for a failed refresh, not for a good one. The first success after a failure
    // is reported once as working again, and a later failure starts a new episode. The memory is
    // the one used for the plan changes above, so the two kinds of state must not disturb each
    // other.
    const bool failed[] = {true, true, false, false, true};
    const RefreshChange said[] = {RefreshChange::Failing, RefreshChange::None, RefreshChange::WorksAgain,
                                  RefreshChange::None, RefreshChange::Failing};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(said[i], cli::NoteRefresh(memory, failed[i])) << i;
}

// Plans hold seconds, while these two functions work in milliseconds: 90 s with 60000 ms gone
// leaves 30000.
TEST(HealthDecision, BoardTimeLeftAndNextRound) {
    const cli::KeepAlivePlan plan = Plan(90, 30, 0);
    EXPECT_EQ(90000u, cli::BoardLeftMs(plan, 0));
    EXPECT_EQ(30000u, cli::BoardLeftMs(plan, 60000));
    EXPECT_EQ(0u, cli::BoardLeftMs(plan, 90000));
    // Long past the timeout the rest stays at 0 and does not go below it or wrap around.
    EXPECT_EQ(0u, cli::BoardLeftMs(plan, 500000));
    EXPECT_EQ(30000u, cli::NextRoundDelayMs(plan, false));
    EXPECT_EQ(1000u, cli::NextRoundDelayMs(plan, true)) << "a failed refresh is retried after 1 s";
}

// Each text carries the measured value before the limit, in the order of the arguments: age 95
// then 60, free memory 150 then 200. Swapping them would still compile and only show up here.
TEST(HealthCheckTexts, WhyEachCheckFails) {
    EXPECT_EQ("process hmi.exe not running", cli::ProcessNotRunningText("hmi.exe"));
    EXPECT_EQ("heartbeat C:\\app\\alive is 95 s old, largest age 60 s", cli::HeartbeatStaleText("C:\\app\\alive", 95, 60));
    EXPECT_EQ("heartbeat C:\\app\\alive is missing", cli::HeartbeatMissingText("C:\\app\\alive"));
    EXPECT_EQ("command \"check.cmd\" exited with 1", cli::CommandFailedText("check.cmd", 1));
    // A small exit code is written in decimal, a large one like this in hexadecimal, the usual
    // form for Windows status codes.
    EXPECT_EQ("command \"x\" exited with 0xC0000005", cli::CommandFailedText("x", 0xC0000005ul));
    EXPECT_EQ("command \"x\" did not end within 5 s and was ended", cli::CommandTimedOutText("x", 5));
    EXPECT_EQ("command \"x y\" could not start: program x not found", cli::CommandNotStartedText("x y", "program x not found"));
    EXPECT_EQ("free memory 150 MB, below 200 MB", cli::MemoryLowText(150, 200));
}

// Leading spaces are skipped first. A quoted name runs to the closing quote, or to the end of the
// line if there is none, and the quotes are dropped. An empty or blank line gives an empty name,
// not an error.
TEST(HealthCheckTexts, TheProgramACommandNames) {
    const std::pair<const char *, const char *> cases[] = {
        {"ping.exe -n 1 host", "ping.exe"},
        {"  cmd /c exit 1", "cmd"},
        {"\"C:\\Program Files\\app\\check.exe\" --quick", "C:\\Program Files\\app\\check.exe"},
        {"\"unterminated", "unterminated"},
        {"C:\\Program Files\\app.exe", "C:\\Program"},  // unquoted: as far as the first space, never more
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(c.second, cli::CommandProgram(c.first)) << c.first;
}

// The plan is changed step by step between the checks, so their order matters: the started lines
// need the unit still in seconds, and the shutdown lines need first a counter of 10 and then 0.
TEST(KeepAliveTexts, EventLines) {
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
    plan.shutdownSeconds = 600;
    // The checks are listed by kind, in the order process, heartbeat, command, memory. The
    // shutdown part shows counter and unit, "10 minutes", not the 600 s they amount to.
    EXPECT_EQ("keep-alive started (process 8): timeout 60 s (counter 60 seconds), refresh every 20 s; checks: "
              "process hmi.exe, heartbeat C:\\app\\alive within 60 s, command \"check.cmd\" within 20 s, free "
              "memory at least 200 MB; start-up grace 120 s; a shutdown leaves 10 minutes; stop with Ctrl+C or "
              "\"Tarrow_WDT_Cli keepalive stop\"",
              cli::KeepAliveStartedLine(plan, 8));
    // The third argument selects the service's wording. find() returning 0 means that the line
    // starts with this text.
    EXPECT_EQ(0u, cli::KeepAliveStartedLine(plan, 8, true).find("keep-alive service started (process 8)"));
    EXPECT_NE(std::string::npos, cli::KeepAliveStartedLine(plan, 8, true).find("stop with the service manager or"));

    // Remaining milliseconds are rounded up to whole seconds: 40001 gives 41 s.
    EXPECT_EQ("check failing: process hmi.exe not running; feeding stopped, the board resets in 41 s unless the "
              "checks pass again",
              cli::CheckFailingLine("process hmi.exe not running", false, 40001, 0));
    // During the grace the line gives the grace left, the last argument, and not the board's 60000
    // ms, because the board is still being fed.
    EXPECT_EQ("check failing: free memory 1 MB, below 2 MB; still feeding during the start-up grace, 30 s left",
              cli::CheckFailingLine("free memory 1 MB, below 2 MB", true, 60000, 30000));
    EXPECT_EQ("all checks pass again: feeding resumed", cli::ChecksPassingLine());
    EXPECT_EQ(0u, cli::RefreshFailedLine(-1).find("refresh failed: the port-I/O provider"));
    EXPECT_NE(std::string::npos, cli::RefreshFailedLine(-1).find("trying again every 1 s"));

    // From here on the plan counts in minutes, so a found unit of 0 differs from it.
    plan.unit = cli::kUnitMinute;
    // Only the values that differ are named as found, here the unit alone, while both values are
    // named as restored. In the next case Active differs too, so both appear in the found part.
    EXPECT_EQ("another program changed the watchdog (found count unit second); restored Active 1 and count unit minute",
              cli::PlanChangedLine(plan, 1, 0));
    EXPECT_EQ("another program changed the watchdog (found Active 0 and count unit second); restored Active 1 and "
              "count unit minute",
              cli::PlanChangedLine(plan, 0, 0));

    EXPECT_EQ("keep-alive stopped for shutdown: counter 10 minutes written; the board resets unless the system is "
              "back and refreshing it within 600 s",
              cli::KeepAliveShutdownLine(plan));
    // A shutdown counter of 0 disables the watchdog, so this line must not threaten a reset.
    plan.shutdownCounter = 0;
    EXPECT_EQ("keep-alive stopped for shutdown: counter 0 written, the watchdog is disabled",
              cli::KeepAliveShutdownLine(plan));
    // Month, day and time are padded to two digits, which keeps the log's columns aligned and its
    // lines sortable as text. The line has no newline of its own, unlike KeepAliveEndedLine below.
    EXPECT_EQ("2026-03-09 07:05:00 all checks pass again: feeding resumed",
              cli::LogLine({2026, 3, 9, 7, 5, 0}, cli::ChecksPassingLine()));

    // Filled by position, so a new field in the middle of KeepAliveOwner would shift the values
    // here. 42 is the process number that both texts show.
    cli::KeepAliveOwner service = {42, 300, 100, true, true, {}};
    EXPECT_EQ(0u, cli::AnotherKeepAliveText(service).find("the keep-alive service is running (process 42"));
    EXPECT_EQ("keep-alive service (process 42) stopped\n", cli::KeepAliveEndedLine(service));
}

// options is a full command line and facts describe the bus at that moment: whether the round is
// healthy, whether the bus was held at every refresh since the last write, and the milliseconds
// since that write, followed by one more flag. write is the expected decision.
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
    // The threshold is inclusive. For a timeout of 20 s it is 20000 - 1000 for the retry - 5000
    // for the calls - 500 to spare = 13500 ms. A check command of up to 2 s brings it down to
    // 11500, and the last flag brings it down by 4 s to 9500. The two rows at 19000 ms are far
    // past it and still expect no write, as neither an unhealthy round nor a bus that was free in
    // between allows one.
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
        // The plan comes from the parser rather than from Plan(), so each row also has to pass the
        // fit rule, and the check time-out is the one a user would get.
        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(Parse(Words(c.options), plan, error)) << error;
        EXPECT_EQ(c.write, cli::WriteOutsideLock(plan, c.facts));
    }
}

}  // namespace
