// The repair and restart options: their defaults, what each refuses in one
// line, the longest a failure may be fed and the service's path rules.
#include <gtest/gtest.h>

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"
#include "Words.h"

namespace {

// Passes plan and error straight through, so that a case can look at both after a refusal.
bool Parse(const std::vector<std::string> &args, cli::KeepAlivePlan &plan, std::string &error) {
    return cli::ParseKeepAliveOptions(args, 0, plan, error);
}

TEST(RecoveryOptions, DefaultsFollowTheChecksAndTheInterval) {
    // The parses below share this plan. The expected values therefore also show that a later line
    // does not inherit the earlier one's repair: the third has no time for --restart-app in its
    // sum.
    cli::KeepAlivePlan plan;
    std::string error;
    ASSERT_TRUE(Parse(Words("--timeout 90 --interval 20 --require-process hmi.exe"), plan, error)) << error;
    EXPECT_FALSE(cli::HasRepair(plan));
    EXPECT_TRUE(plan.restartOnFailure) << "restart in order, unless told to reset";
    EXPECT_EQ(cli::kUnitMinute, plan.restartUnit);
    // Ten minutes are 600 s, too many for a count in seconds, hence the minute unit.
    EXPECT_EQ(10u, plan.restartCounter);
    // With no repair to wait for, a failure is not fed at all.
    EXPECT_EQ(0u, cli::LongestFedFailureSeconds(plan));

    ASSERT_TRUE(Parse(Words("--timeout 90 --interval 20 --require-process hmi.exe --restart-app C:\\HMI\\hmi.exe"),
                      plan, error))
        << error;
    EXPECT_EQ(1u, plan.repairMaximum);
    EXPECT_EQ(0u, plan.repairAfterSeconds);
    EXPECT_EQ(40u, plan.repairGraceSeconds) << "2 x S without a heartbeat";
    EXPECT_EQ(15u, cli::RepairAttemptSeconds(plan)) << "5 s for its processes to end, 10 s to start";
    // One attempt of 15 s plus 40 s of grace, with no delay before it: 1 x (15 + 40) + 0 = 55.
    EXPECT_EQ(55u, cli::LongestFedFailureSeconds(plan));

    ASSERT_TRUE(Parse(Words("--timeout 90 --heartbeat-file C:\\HMI\\alive --heartbeat-age 45 --repair-command "
                            "C:\\fix.cmd --repair-timeout 30 --repair-maximum 3 --repair-after 20 --on-failure reset"),
                      plan, error))
        << error;
    // The heartbeat's age replaces the rule of two intervals, which would give 60 s here, as the
    // interval defaults to a third of 90.
    EXPECT_EQ(45u, plan.repairGraceSeconds) << "the heartbeat's age";
    // The delay counts once, before the first attempt, while run time and grace count for each: 3
    // x 75 + 20 = 245 s.
    EXPECT_EQ(3u * (30 + 45) + 20, cli::LongestFedFailureSeconds(plan));
    EXPECT_FALSE(plan.restartOnFailure);

    // The arguments are spelled out one by one because the --restart-app value contains spaces and
    // must stay a single argument.
    ASSERT_TRUE(Parse({"--timeout", "90", "--require-process", "hmi.exe", "--restart-app",
                       "\"C:\\Program Files\\HMI\\hmi\" --kiosk -v", "--restart-timeout", "90"},
                      plan, error))
        << error;
    // The quotes end the program's name, so the space in "Program Files" does not split it; they
    // are dropped, and what follows becomes the arguments.
    EXPECT_EQ("C:\\Program Files\\HMI\\hmi", cli::CommandProgram(plan.restartApp));
    EXPECT_EQ("--kiosk -v", cli::CommandArguments(plan.restartApp));
    // 90 s fits the count in seconds, so the restart timeout leaves the minutes its default uses.
    EXPECT_EQ(cli::kUnitSecond, plan.restartUnit);
    EXPECT_EQ(90u, plan.restartCounter);
}

// A refused line with two pieces its message must contain: named says what is wrong, accepted says
// what would be taken or what is missing.
struct Refused {
    const char *line;
    const char *named;
    const char *accepted;
};

TEST(RecoveryOptions, EveryBadValueGetsOneLine) {
    // Several rows sit just outside a limit: 0 and 11 around 1 to 10 attempts, 25h above 1440m,
    // which is 24 h, and 256m above the 255 minutes the restart count can hold.
    const Refused cases[] = {
        {"--repair-maximum 0", "--repair-maximum \"0\" is not an attempt count", "1 to 10"},
        {"--repair-maximum 11", "--repair-maximum \"11\" is not an attempt count", "1 to 10"},
        {"--repair-maximum two", "\"two\" is not an attempt count", "1 to 10"},
        {"--repair-timeout 0", "\"0\" is zero", "\"60s\""},
        {"--repair-timeout 25h", "--repair-timeout \"25h\" is longer than 24 h", "\"1440m\""},
        {"--repair-grace 0", "--repair-grace \"0\" is zero", "\"60s\""},
        {"--repair-after soon", "--repair-after \"soon\" is not a duration", "\"30s\""},
        {"--on-failure reboot", "--on-failure \"reboot\" is not a remedy", "restart or reset"},
        {"--on-failure reset --restart-timeout 5m", "--restart-timeout needs --on-failure restart", "no restart"},
        {"--restart-timeout 256m", "--restart-timeout \"256m\" is longer", "255 minutes"},
        {"--restart-timeout 0", "--restart-timeout \"0\" is zero", "255 minutes"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.line);
        cli::KeepAlivePlan plan;
        // A marker that the line's own timeout of 90 would not produce, so a plan written before
        // the refusal shows up.
        plan.counter = 77;
        std::string error;
        // This base is complete, with a check and a repair command, so the refusal comes from the
        // options added to it.
        EXPECT_FALSE(Parse(Words(std::string("--timeout 90 --require-process hmi.exe --repair-command C:\\fix.cmd ") +
                                 c.line),
                           plan, error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_NE(std::string::npos, error.find(c.accepted)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << "one line only";
        EXPECT_EQ(77u, plan.counter) << "a refused line leaves the plan alone";
    }
}

TEST(RecoveryOptions, OptionsWithoutWhatTheyApplyToAreRefused) {
    // These lines stand alone, each lacking what one option depends on. In the fourth a repair
    // exists, but --repair-timeout limits a command and --restart-app does not count as one. The
    // last two have a repair but no health check to trigger it.
    const Refused cases[] = {
        {"--timeout 90 --require-process hmi.exe --repair-maximum 2", "--repair-maximum needs --restart-app",
         "the repair"},
        {"--timeout 90 --require-process hmi.exe --repair-grace 30", "--repair-grace needs", "--repair-command"},
        {"--timeout 90 --require-process hmi.exe --repair-after 10", "--repair-after needs", "--restart-app"},
        {"--timeout 90 --require-process hmi.exe --restart-app C:\\a.exe --repair-timeout 10",
         "--repair-timeout needs --repair-command", "command it limits"},
        {"--timeout 90 --restart-app C:\\HMI\\hmi.exe", "--restart-app needs a health check", "--require-process"},
        {"--timeout 90 --repair-command C:\\fix.cmd", "--repair-command needs a health check", "--heartbeat-file"},
    };
    for (const Refused &c : cases) {
        cli::KeepAlivePlan plan;
        std::string error;
        EXPECT_FALSE(Parse(Words(c.line), plan, error)) << c.line;
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        EXPECT_NE(std::string::npos, error.find(c.accepted)) << error;
    }
}

// Nothing feeds a failure before its first repair: --repair-after must leave
// that round time to refresh; and the repairs may not feed a failure for
// more than a day.
TEST(RecoveryOptions, RepairsMustStartInTimeAndEndWithinADay) {
    // With T 60, a delay of 40 s plus the 15 s of a healthy refresh makes 55 and fits; 41 rounds
    // up to 50 and makes 65, too late. For the day of 86400 s, grace is 20 s: 24h gives 86420,
    // 1440m with 1 s of grace 86401, six times 240m 86520, all over; six times 239m gives 6 x
    // 14360 = 86160 and passes.
    const struct {
        const char *line;
        bool accepted;
        const char *says;
    } cases[] = {
        // T 60, S 10: a healthy refresh within 10 + 5 s; D rounds up to whole intervals.
        {"--timeout 60 --interval 10 --restart-app C:\\a.exe --repair-after 40", true, ""},
        {"--timeout 60 --interval 10 --restart-app C:\\a.exe --repair-after 41", false,
         "--repair-after \"41\" is longer than the watchdog can bridge"},
        {"--timeout 60 --interval 10 --restart-app C:\\a.exe --repair-after 5m", false, "use at most 40 s"},
        {"--timeout 60 --interval 10 --repair-command C:\\fix.cmd --repair-timeout 24h", false, "more than 24 h"},
        {"--timeout 60 --interval 10 --repair-command C:\\fix.cmd --repair-timeout 1440m --repair-grace 1", false,
         "more than 24 h"},
        {"--timeout 60 --interval 10 --repair-command C:\\fix.cmd --repair-timeout 240m --repair-maximum 6", false,
         "6 x (14400 s + 20 s of grace) + 0 s before the first), more than 24 h"},
        {"--timeout 60 --interval 10 --repair-command C:\\fix.cmd --repair-timeout 239m --repair-maximum 6", true, ""},
    };
    for (const auto &c : cases) {
        cli::KeepAlivePlan plan;
        std::string error;
        // The check goes in front of each line because a repair without one is refused for that
        // reason first, before the sums matter.
        EXPECT_EQ(c.accepted, Parse(Words(std::string("--require-process hmi.exe ") + c.line), plan, error))
            << c.line << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.says)) << error;
    }
}

// The service names every program by its full path; the repair command
// runs as LocalSystem, so its folder is judged, and the application, which
// runs as the user at the console, is not.
TEST(RecoveryOptions, TheServiceNeedsFullPathsAndJudgesTheRepairCommandsFolder) {
    cli::KeepAlivePlan plan;
    std::string error;
    // A bare program name parses; only CheckServicePaths refuses it, so the rule binds the service
    // and not every use of the options.
    ASSERT_TRUE(Parse(Words("--timeout 90 --require-process hmi.exe --restart-app hmi.exe"), plan, error)) << error;
    EXPECT_FALSE(cli::CheckServicePaths(plan, error));
    EXPECT_NE(std::string::npos, error.find("--restart-app \"hmi.exe\" does not name its program by a full path"))
        << error;
    ASSERT_TRUE(Parse({"--timeout", "90", "--require-process", "hmi.exe", "--repair-command", "fix.cmd /q"}, plan, error));
    EXPECT_FALSE(cli::CheckServicePaths(plan, error));
    EXPECT_NE(std::string::npos, error.find("--repair-command \"fix.cmd /q\" does not name its program")) << error;

    // Both programs now have full paths, one plain and one quoted with a space inside, so the path
    // check passes and the list of judged files can be compared.
    ASSERT_TRUE(Parse({"--timeout", "90", "--require-process", "hmi.exe", "--restart-app", "C:\\HMI\\hmi.exe -k",
                       "--repair-command", "\"C:\\Fix It\\fix.exe\" /q"},
                      plan, error));
    EXPECT_TRUE(cli::CheckServicePaths(plan, error)) << error;
    std::vector<std::string> judged;
    // The list starts with the service's own program, followed by the repair command's program
    // without quotes or arguments. C:\HMI\hmi.exe must not appear, although the plan names it; the
    // comparison is exact, order included.
    for (const cli::ServiceFile &file : cli::ServiceFiles(plan, "C:\\Tarrow\\Tarrow_WDT_Cli.exe"))
        judged.push_back(file.path);
    EXPECT_EQ((std::vector<std::string>{"C:\\Tarrow\\Tarrow_WDT_Cli.exe", "C:\\Fix It\\fix.exe"}), judged);
}

// The start line and `service check` say what a failure meets and how long it may be fed.
TEST(RecoveryOptions, TheStartLineStatesTheLongestAFailureIsFed) {
    cli::KeepAlivePlan plan;
    std::string error;
    // Two attempts of 15 s plus 60 s of grace, twice the interval of 30, after a delay of 30 s: 2
    // x 75 + 30 = 180 s. The restart timeout is the default of ten minutes, given in seconds.
    ASSERT_TRUE(Parse({"--timeout", "90", "--interval", "30", "--require-process", "hmi.exe", "--restart-app",
                       "C:\\HMI\\hmi.exe", "--repair-maximum", "2", "--repair-after", "30"},
                      plan, error))
        << error;
    EXPECT_EQ("repair: restart-app C:\\HMI\\hmi.exe, 2 attempts per failure after 30 s of failing, each fed for up "
              "to 15 s + 60 s of grace: a failure is fed for at most 180 s; on failure Windows is restarted in order "
              "before the board resets (restart timeout 600 s)",
              cli::RecoveryDescription(plan));
    // The start line must carry the whole description word for word, so the two cannot tell an
    // operator different limits.
    EXPECT_NE(std::string::npos, cli::KeepAliveStartedLine(plan, 8).find(cli::RecoveryDescription(plan)));
    // With neither a repair nor a restart in order, one short clause is left and no feeding time
    // is given.
    ASSERT_TRUE(Parse(Words("--timeout 90 --require-process hmi.exe --on-failure reset"), plan, error)) << error;
    EXPECT_EQ("on failure the board resets", cli::RecoveryDescription(plan));
}

}  // namespace
