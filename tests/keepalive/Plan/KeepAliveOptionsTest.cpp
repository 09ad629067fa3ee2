// The keep-alive's options: the checks and their defaults, bad input, and
// the plan-fit rule, in-process as tables.
#include <gtest/gtest.h>

#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "Words.h"

namespace {

// Command lines go through Parse to ParseKeepAliveOptions, and the tests read either the filled
// plan or the one error line that comes back. Lines are mostly written as one string and split by
// Words; the refusals give ready lists, because their values may be empty or hold blanks.
// Time-outs left out depend on each other: the interval comes from the timeout, the check time-out
// from the interval and the room left, the window time-out from what then remains. A change to one
// default therefore moves expected numbers in several tables.
bool Parse(const std::vector<std::string> &args, cli::KeepAlivePlan &plan, std::string &error) {
    return cli::ParseKeepAliveOptions(args, 0, plan, error);
}

// One line with every kind of check but the window, and nothing else beyond the timeout, so that
// the other values in the plan are the defaults.
TEST(KeepAliveOptions, HealthChecksAndTheirDefaults) {
    cli::KeepAlivePlan plan;
    std::string error;
    // Both spellings are used, "--option value" and "--option=value", and a repeated option must
    // add to its list in the order given.
    ASSERT_TRUE(Parse(Words("--timeout 301 --require-process hmi.exe --require-process=db.exe "
                            "--heartbeat-file C:\\app\\alive --check-command ping.exe --min-free-memory 200"),
                      plan, error))
        << error;
    EXPECT_EQ((std::vector<std::string>{"hmi.exe", "db.exe"}), plan.requiredProcesses);
    EXPECT_EQ(std::vector<std::string>{"C:\\app\\alive"}, plan.heartbeatFiles);
    EXPECT_EQ(std::vector<std::string>{"ping.exe"}, plan.checkCommands);
    // 301 s is counted in whole minutes, rounded up to 6, so the default age is 360 s and not the
    // 301 asked for.
    EXPECT_EQ(360u, plan.heartbeatAgeSeconds) << "T as the watchdog counts it";
    // A third of the timeout as it was asked for, rounded down: 301 / 3 = 100. A third of the
    // counted 360 s would give 120.
    EXPECT_EQ(100u, plan.intervalSeconds);
    // The whole interval fits here: 100 s of interval, 100 s for the command, 0.5 s for the
    // heartbeat file and 5 s for the library calls make 205.5 s, well below the timeout.
    EXPECT_EQ(100u, plan.checkTimeoutSeconds) << "the interval";
    EXPECT_EQ(200u, plan.minFreeMemoryMB);
    EXPECT_EQ(0u, plan.startupGraceSeconds);
    EXPECT_EQ(0u, plan.shutdownCounter);
    EXPECT_EQ("", plan.logFile);
    EXPECT_EQ("", plan.metricsFile);
    EXPECT_TRUE(cli::HasHealthChecks(plan));

    // The plan is used again on purpose: a line that is accepted must replace the whole plan, so
    // none of the checks above may be left in it.
    ASSERT_TRUE(Parse(Words("--timeout 90"), plan, error)) << error;
    EXPECT_FALSE(cli::HasHealthChecks(plan));
    EXPECT_EQ(90u, plan.heartbeatAgeSeconds);
}

// One line and the durations it must give, in seconds. The shutdown time-out is held three ways,
// as the unit and counter the watchdog takes and as the seconds they amount to.
struct DurationCase {
    const char *line;
    unsigned long long heartbeatAge, checkTimeout, grace;
    cli::CountUnit shutdownUnit;
    unsigned shutdownCounter, shutdownSeconds;
    const char *log;
    // Has a default so that rows without a metrics file can leave it out.
    const char *metrics = "";
};

// Units, rounding and defaults of the durations, also where the checks they belong to are absent:
// the second row has no heartbeat file or command and still gets an age of 90 s and a check
// time-out of 30 s.
TEST(KeepAliveOptions, DurationsFollowTheTimeoutsRules) {
    // The first row is as tight as a plan may be: 30 s interval + 54 s command + 0.5 s heartbeat
    // file + 5 s is 89.5 s, below 90. The last two show the shutdown units: 200 stays a count of
    // seconds, while 301 becomes 6 minutes and so 360 s.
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
        // A new plan for each row, so that a value the parser failed to set cannot be hidden by
        // the row before.
        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(Parse(Words(c.line), plan, error)) << error;
        EXPECT_EQ(c.heartbeatAge, plan.heartbeatAgeSeconds);
        EXPECT_EQ(c.checkTimeout, plan.checkTimeoutSeconds);
        EXPECT_EQ(c.grace, plan.startupGraceSeconds);
        EXPECT_EQ(c.shutdownCounter, plan.shutdownCounter);
        // A counter of 0 means no shutdown time-out, and its unit then says nothing; the rows only
        // fill the field.
        if (c.shutdownCounter) EXPECT_EQ(c.shutdownUnit, plan.shutdownUnit);
        EXPECT_EQ(c.shutdownSeconds, plan.shutdownSeconds);
        EXPECT_EQ(c.log, plan.logFile);
        EXPECT_EQ(c.metrics, plan.metricsFile);
    }
}

// A refused line, already split into words: splitting a string could not give the empty values or
// the command "ping.exe -n 1 db" as one argument.
struct Refused {
    std::vector<std::string> args;
    // The part of the error that says what was wrong, also used as the row's trace.
    const char *named;
    // The part that says what would be accepted instead; an error has to hold both.
    const char *accepted;
};

// Every row must fail with a message that names the mistake and a way out of it.
TEST(KeepAliveOptions, EveryBadOptionOrValueGetsOneLine) {
    // Some limits come from other options. With a timeout of 90 the check time-out ends at 89, and
    // the default interval of 90 / 3 = 30 s makes a window time-out of 31 too long; with
    // --interval 1 even 2 is. In the first row of repeated checks another process stands between
    // the two equal ones, so comparing neighbours would not be enough, and the message quotes the
    // later spelling.
    const Refused cases[] = {
        {{"--timeout", "90", "--require-process"}, "--require-process needs a value", "hmi.exe"},
        {{"--timeout", "90", "--require-process="}, "--require-process needs a value", "hmi.exe"},
        {{"--timeout", "90", "--heartbeat-file", ""}, "--heartbeat-file needs a value", "path"},
        {{"--timeout", "90", "--check-command"}, "--check-command needs a value", "command line"},
        {{"--timeout", "90", "--log"}, "--log needs a value", "log file"},
        {{"--timeout", "90", "--log", "a", "--log", "b"}, "--log is given twice", "once"},
        {{"--timeout", "90", "--metrics-file="}, "--metrics-file needs a value", ".prom file"},
        {{"--timeout", "90", "--heartbeat-file", "f", "--heartbeat-age", "0"}, "\"0\" is zero", "\"90s\""},
        {{"--timeout", "90", "--heartbeat-file", "f", "--heartbeat-age", "5d"}, "\"5d\" is not a duration", "\"5m\""},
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
        // A window check's program by its image name alone, and a time-out that never blocks.
        {{"--timeout", "90", "--responsive-window", ""}, "--responsive-window needs a value", "hmi.exe"},
        {{"--timeout", "90", "--responsive-window", "  "}, "--responsive-window needs a value", "hmi.exe"},
        // A name, or the program's full path: nothing in between.
        {{"--timeout", "90", "--responsive-window", "HMI\\hmi.exe"},
         "\"HMI\\hmi.exe\" is neither an image name nor a program's full path", "\"C:\\Program Files\\HMI\\hmi.exe\""},
        {{"--timeout", "90", "--responsive-window", "bin/hmi.exe"}, "is neither an image name", "\"hmi.exe\""},
        {{"--timeout", "90", "--responsive-window", "C:hmi.exe"}, "is neither an image name", "\"hmi.exe\""},
        {{"--timeout", "90", "--require-process", "..\\hmi.exe"}, "--require-process \"..\\hmi.exe\" is neither",
         "\"hmi.exe\""},
        {{"--timeout", "90", "--require-process", "C:\\HMI\\"}, "is neither an image name", "full path"},
        {{"--timeout", "90", "--responsive-window", "hmi.exe", "--responsive-window", "HMI.EXE"},
         "--responsive-window \"HMI.EXE\" is given twice", "each check once"},
        {{"--timeout", "90", "--responsive-window", "hmi.exe", "--window-timeout", "0"}, "\"0\" is zero",
         "1 to 30 seconds, at most the interval"},
        {{"--timeout", "90", "--responsive-window", "hmi.exe", "--window-timeout", "31"},
         "--window-timeout \"31\" is longer than the interval of 30 s", "1 to 30 seconds"},
        {{"--timeout", "90", "--interval", "1", "--responsive-window", "hmi.exe", "--window-timeout", "2"},
         "longer than the interval of 1 s", "use 1 s, the interval"},
        {{"--timeout", "90", "--responsive-window", "hmi.exe", "--window-timeout", "soon"},
         "\"soon\" is not a duration", "1 to 30"},
        {{"--timeout", "90", "--window-timeout", "5"}, "--window-timeout needs --responsive-window", "program"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.named);
        cli::KeepAlivePlan plan;
        // A mark that no row could produce, as the timeout they give is 90.
        plan.counter = 77;
        std::string error;
        EXPECT_FALSE(Parse(c.args, plan, error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_NE(std::string::npos, error.find(c.accepted)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << "one line only";
        // The parser may therefore fill the caller's plan only once the whole line is accepted;
        // writing to it on the way would leave a half-changed plan after an error.
        EXPECT_EQ(77u, plan.counter) << "a refused line leaves the plan alone";
    }
}

// A line at the edge of what fits. The refusal text is looked at only where checkTimeout is 0;
// elsewhere it is empty.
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
    // The sum must be below the timeout, not equal to it: 1 + 5 = 6 passes under 7 and is refused
    // under 6. With two commands, 3 + 2 x 2 + 5 = 12 fits under 14, but at 3 s each it is 14, so
    // the time-out left out is cut from the interval's 3 s to 2 s. Under a timeout of 8 the
    // interval is 2 s: one heartbeat file gives 7.5 s and passes, two give 8 s and do not.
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
        // Each window check may take its whole --window-timeout.
        {"--timeout 9 --interval 1 --responsive-window a --window-timeout 1 --check-command c", 1, ""},
        {"--timeout 9 --interval 2 --responsive-window a --window-timeout 2 --check-command c --check-timeout 1", 0,
         "10 s after the last refresh (the interval of 2 s + 1 check command of up to 1 s + 1 window check of up to "
         "2 s + 5 s for the round's 5 library calls before its feed, each of which may wait up to 1 s for the ISA "
         "bus), not within its timeout of 9 s; shorten --interval, --check-timeout or --window-timeout, or lengthen "
         "--timeout"},
        {"--timeout 10 --interval 2 --responsive-window a --responsive-window b --window-timeout 2", 0,
         "11 s after the last refresh (the interval of 2 s + 2 window checks of up to 2 s + 5 s"},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        std::string error;
        // The table's 0 doubles as the verdict, so a line accepted by mistake fails here just as
        // one wrongly refused does.
        EXPECT_EQ(c.checkTimeout != 0, Parse(Words(c.line), plan, error)) << error;
        // With no command on the line this is still filled in: the first row expects 1, the
        // interval.
        if (c.checkTimeout) EXPECT_EQ(c.checkTimeout, plan.checkTimeoutSeconds);
        else EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
    }
}

// Both time-outs are expected in each row, because commands and window checks share the same room
// and changing the one left out can move the other.
struct WindowTimeoutCase {
    const char *line;
    unsigned windowTimeout;
    unsigned checkTimeout;
};

// A window time-out left out is Windows' own 5 s, cut to the interval and
// to what the plan leaves after the commands; a check time-out left out
// leaves at least 1 s to each window check, or what was given.
TEST(KeepAliveOptions, ALeftOutWindowTimeoutIsFiveSecondsOrLessSoThatThePlanFits) {
    // The command is given its time first. In the row with timeout 20, interval 5 and neither
    // time-out given, the command may take the whole interval of 5 s, as 5 + 5 + 5 and 1 s for the
    // window is 16. The window then gets 4 s: 5 + 5 + 5 + 4 = 19, and 5 s would reach 20. With the
    // window fixed at 5 s it is the command that falls to 4 s. Two windows under a timeout of 12
    // get 1 s each, since 4 + 5 + 2 x 2 = 13 is too much.
    const WindowTimeoutCase cases[] = {
        {"--timeout 90 --responsive-window a", 5, 30},
        {"--timeout 90 --interval 3 --responsive-window a", 3, 3},  // never above the interval
        {"--timeout 12 --interval 4 --responsive-window a", 2, 4},  // 4 + 5 + W + 1 s to spare
        {"--timeout 12 --interval 4 --responsive-window a --responsive-window b", 1, 4},
        {"--timeout 90 --responsive-window a --window-timeout 20", 20, 30},
        {"--timeout 90 --check-command c --responsive-window a", 5, 30},
        {"--timeout 20 --interval 5 --check-command c --responsive-window a", 4, 5},
        {"--timeout 20 --interval 5 --check-command c --responsive-window a --window-timeout 5", 5, 4},
    };
    for (const WindowTimeoutCase &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(Parse(Words(c.line), plan, error)) << error;
        EXPECT_EQ(c.windowTimeout, plan.windowTimeoutSeconds);
        EXPECT_EQ(c.checkTimeout, plan.checkTimeoutSeconds);
    }
}

// The brake: 3 within 1 h unless given; K/W with W in any duration's units, or off.
TEST(KeepAliveOptions, ResetLimit) {
    // A bare number in W is seconds, so 1/90 is one reset within 90 s, while 30m gives 1800 and
    // 24h gives 86400. "off" sets only the count to 0 and leaves the default window of 3600 s, so
    // the count alone tells whether the limit applies.
    const struct {
        const char *line;
        unsigned count;
        unsigned long long seconds;
    } cases[] = {
        {"--timeout 90", 3, 3600},
        {"--timeout 90 --reset-limit 5/30m", 5, 1800},
        {"--timeout 90 --reset-limit=1/90", 1, 90},
        {"--timeout 90 --reset-limit 50/24h", 50, 86400},
        {"--timeout 90 --reset-limit off", 0, 3600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(Parse(Words(c.line), plan, error)) << error;
        EXPECT_EQ(c.count, plan.resetLimitCount);
        EXPECT_EQ(c.seconds, plan.resetLimitSeconds);
    }
    // Also keeps the option in the usage text, which is where a user would learn its form.
    EXPECT_NE(std::string::npos, cli::KeepAliveOptionsUsage().find("[--reset-limit K/W]"));
}

// A caller may pass its whole command line and say where the options begin: from 2 the words
// "service install" are skipped.
TEST(KeepAliveOptions, ParsesFromTheGivenPosition) {
    cli::KeepAlivePlan plan;
    std::string error;
    ASSERT_TRUE(cli::ParseKeepAliveOptions({"service", "install", "--timeout", "60"}, 2, plan, error)) << error;
    EXPECT_EQ(60u, plan.counter);
    // One word too early, "install" is read as an option and refused, which shows that the parser
    // does not look for the first option by itself.
    EXPECT_FALSE(cli::ParseKeepAliveOptions({"service", "install", "--timeout", "60"}, 1, plan, error));
    EXPECT_NE(std::string::npos, error.find("unknown option \"install\"")) << error;
}

}  // namespace
