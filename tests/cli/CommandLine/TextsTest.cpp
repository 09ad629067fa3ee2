// What the tool prints: the utility's words for each quantity, the JSON line,
// result messages with their exit statuses, help, version and keep-alive lines.
#include <gtest/gtest.h>

#include <string.h>

#include "Cli/CommandLine/ChangeMessages.h"
#include "Cli/CommandLine/HelpText.h"
#include "Cli/CommandLine/StatusReport.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Core/KeepAliveTexts.h"
#include "ToolBase/Texts/ExitCodes.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace {

// One raw value with the words that each of the four quantities makes of it.
struct WordCase {
    int value;
    const char *active;
    const char *mode;
    const char *status;
    const char *counter;
};

TEST(StatusReport, UtilityWordsForEveryValue) {
    // Active, mode and status have words for 0 and 1 only, while the counter prints 0 to 255 as
    // numbers and marks 0 as disabled. Anything else becomes "?", including -1 and -2, the failure
    // results tested further down, so a failed read is not shown as a reading.
    const WordCase cases[] = {
        {0, "Inactive", "Second", "Running", "0 (Disable)"},
        {1, "Active", "Minute", "Time-out", "1"},
        {2, "?", "?", "?", "2"},
        {255, "?", "?", "?", "255"},
        {256, "?", "?", "?", "?"},
        {-1, "?", "?", "?", "?"},
        {-2, "?", "?", "?", "?"},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.active, cli::ActiveText(c.value));
        EXPECT_EQ(c.mode, cli::ModeText(c.value));
        EXPECT_EQ(c.status, cli::StatusText(c.value));
        EXPECT_EQ(c.counter, cli::CounterText(c.value));
    }
}

// Large enough that the longest age subtracted in these tests, 300000 ms, does not wrap the
// unsigned tick below zero.
const unsigned long long kNow = 5000000;  // the tick count as status reads the record

// A keep-alive whose last round ended a second ago.
cli::KeepAliveOwner Owner(unsigned long pid, bool service, bool healthy, const std::string &failing) {
    // Filled by position: process id, timeout 300 s, interval 100 s, service, healthy, and an
    // empty failing text. Reordering the fields of KeepAliveOwner would silently shift these
    // values.
    cli::KeepAliveOwner owner = {pid, 300, 100, service, healthy, {}};
    cli::SetFailingCheck(owner, failing);
    // Started a minute ago with the last round at tick 4999000. Against the limit of 200 s this
    // owner is responding unless a test moves the ticks.
    owner.startTick = kNow - 60000;
    owner.lastRoundTick = kNow - 1000;
    owner.staleAfterSeconds = 200;
    return owner;
}

TEST(StatusReport, FourLinesInTheUtilitysOrderThenTheKeepAliveAndTheLastReset) {
    // The four numbers are active, mode, counter and status, in the order of the printed lines. A
    // null owner means no keep-alive, and leaving out the history reads as no reset recorded.
    EXPECT_EQ("Active : Active\nMode : Minute\nCounter : 42\nStatus : Time-out\nKeep-alive : not running\n"
              "Last reset : no watchdog reset recorded\n",
              cli::FormatStatusLines({1, 1, 42, 1}, nullptr, kNow));
    const cli::KeepAliveOwner owner = Owner(12, false, true, "");
    cli::ResetHistory resets;
    // The pair is a Unix time and its offset from UTC in minutes. 1773036312 is 06:05:12 UTC, and
    // 60 minutes on top give the 07:05:12 expected below.
    cli::AddReset(resets, {{1773036312, 60}, "no keep-alive record: the machine hung as a whole"});
    EXPECT_EQ("Active : Inactive\nMode : Second\nCounter : 0 (Disable)\nStatus : Running\n"
              "Keep-alive : console, process 12, timeout 300 s, interval 100 s, checks passing\n"
              "Last reset : by the watchdog at 2026-03-09 07:05:12 (1 in all since 2026-03-09): no keep-alive "
              "record: the machine hung as a whole\n",
              cli::FormatStatusLines({0, 0, 0, 0}, &owner, kNow, resets));
}

TEST(StatusReport, KeepAliveKindAndHealth) {
    // The text follows the kind and the health. The last row is unhealthy without saying which
    // check failed, and the wording falls back to "a check".
    struct Case {
        cli::KeepAliveOwner owner;
        const char *text;
    } cases[] = {
        {Owner(7, true, true, ""), "service, process 7, timeout 300 s, interval 100 s, checks passing"},
        {Owner(7, true, false, "process hmi.exe not running"),
         "service, process 7, timeout 300 s, interval 100 s, failing: process hmi.exe not running"},
        {Owner(9, false, false, ""), "console, process 9, timeout 300 s, interval 100 s, failing: a check"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.text, cli::KeepAliveStatusText(&c.owner, kNow));

    // The step it takes about a failure follows the health.
    cli::KeepAliveOwner repairing = Owner(7, true, false, "process hmi.exe not running");
    // The step is added after the failure with a semicolon, so the reader sees first what is wrong
    // and then what is being done about it.
    cli::SetOwnerText(repairing.step, "repairing (attempt 1 of 2): restart-app C:\\HMI\\hmi.exe");
    EXPECT_EQ("service, process 7, timeout 300 s, interval 100 s, failing: process hmi.exe not running; repairing "
              "(attempt 1 of 2): restart-app C:\\HMI\\hmi.exe",
              cli::KeepAliveStatusText(&repairing, kNow));
    // The search text runs to the closing brace, which pins step and warning as the last two
    // fields. Each backslash of the path is doubled by the JSON escaping.
    EXPECT_NE(std::string::npos, cli::FormatStatusJson({0, 1, 0, 0}, &repairing, kNow)
                                     .find(",\"step\":\"repairing (attempt 1 of 2): restart-app C:\\\\HMI\\\\hmi.exe\",\"warning\":null}"));

    // A service whose checks name their program alone says what any user could do.
    cli::KeepAliveOwner named = repairing;
    // The step is emptied so that the warning is seen alone: the line drops the step part
    // altogether, and the JSON turns it into null.
    cli::SetOwnerText(named.step, "");
    cli::SetOwnerText(named.nameAlone, "any user's program of the name can answer for --require-process hmi.exe");
    EXPECT_EQ("service, process 7, timeout 300 s, interval 100 s, failing: process hmi.exe not running; warning: any "
              "user's program of the name can answer for --require-process hmi.exe",
              cli::KeepAliveStatusText(&named, kNow));
    EXPECT_NE(std::string::npos,
              cli::FormatStatusJson({0, 1, 0, 0}, &named, kNow)
                  .find(",\"step\":null,\"warning\":\"any user's program of the name can answer for "
                        "--require-process hmi.exe\"}"));

    // A record without a terminator (another process's memory) stays within it.
    cli::KeepAliveOwner full = Owner(1, false, false, "");
    // Overwrites the terminator as well, so the reader has to stop at the size of the field
    // instead of searching for a zero byte.
    memset(full.failingCheck, 'x', sizeof full.failingCheck);
    // The 9 is the length of "failing: ". What follows must be exactly the field's bytes; one
    // character more would come from the memory behind it.
    EXPECT_EQ(std::string(sizeof full.failingCheck, 'x'), cli::KeepAliveStatusText(&full, kNow).substr(
                                                               cli::KeepAliveStatusText(&full, kNow).find("failing: ") + 9));
    // A long failure is cut to fit, always terminated.
    cli::KeepAliveOwner cut = Owner(1, false, false, std::string(500, 'y'));
    // One byte is kept for the terminator, so a text of 500 characters leaves sizeof - 1 of them.
    // The check needs a field no larger than 501 bytes to mean anything.
    EXPECT_EQ(sizeof cut.failingCheck - 1, strlen(cut.failingCheck));
}

TEST(StatusReport, JsonLine) {
    // The JSON carries the raw numbers, not the words of the text form. Without a keep-alive the
    // whole object is null, while resets is still an object with a total of 0.
    EXPECT_EQ("{\"active\":1,\"mode\":0,\"counter\":255,\"status\":1,\"keepalive\":null,"
              "\"resets\":{\"total\":0,\"last\":null}}\n",
              cli::FormatStatusJson({1, 0, 255, 1}, nullptr, kNow));
    const cli::KeepAliveOwner service = Owner(42, true, false, "heartbeat x is missing");
    cli::ResetHistory resets;
    cli::AddReset(resets, {{1773036312, 60}, "check \"x\" failing"});
    // The full line fixes field names, order and the final newline for programs that read it. The
    // stored 60 minutes appear as +01:00 in the time, the quotes in the reason are escaped, and
    // empty texts are written as null.
    EXPECT_EQ("{\"active\":0,\"mode\":1,\"counter\":0,\"status\":0,\"keepalive\":{\"pid\":42,\"service\":true,"
              "\"timeout\":300,\"interval\":100,\"healthy\":false,\"responding\":true,\"waiting\":null,"
              "\"held\":false,\"paused\":null,\"eventLog\":null,\"step\":null,\"warning\":null},"
              "\"resets\":{\"total\":1,\"last\":{\"time\":\"2026-03-09T07:05:12+01:00\",\"kind\":\"watchdog\",\"reason\":\"check \\\"x\\\" failing\"}}}\n",
              cli::FormatStatusJson({0, 1, 0, 0}, &service, kNow, resets));
    const cli::KeepAliveOwner console = Owner(5, false, true, "");
    // A console owner has the same fields as a service. Searching on to "resets" shows that
    // nothing follows warning inside the object.
    EXPECT_NE(std::string::npos,
              cli::FormatStatusJson({0, 1, 0, 0}, &console, kNow).find("{\"pid\":5,\"service\":false,\"timeout\":300,"
                                                                 "\"interval\":100,\"healthy\":true,\"responding\":true,\"waiting\":null,"
                                                                 "\"held\":false,\"paused\":null,\"eventLog\":null,\"step\":null,\"warning\":null},\"resets\":"));
}

// Held after a reset loop, or paused: the line and the JSON say so and why;
// a pause's reason is the page's, however it ends.
TEST(StatusReport, HeldAndPausedSayWhatTheKeepAliveDoesWithFailingChecks) {
    // Shared start of the lines below. The failing check stays visible while held or paused; only
    // what follows it changes.
    const std::string head = "console, process 3, timeout 300 s, interval 100 s, failing: process hmi.exe not running";
    cli::KeepAliveOwner held = Owner(3, false, false, "process hmi.exe not running");
    held.held = true;
    // The count and the window go into the sentence: 3600 seconds are shown as "1 h", while the 90
    // seconds used further down stay "90 s".
    held.heldResets = 3;
    held.heldWindowSeconds = 3600;
    EXPECT_EQ(head + ", held after 3 restarts within 1 h: checks are shown, not acted on",
              cli::KeepAliveStatusText(&held, kNow));
    // Held and paused are separate facts in the JSON, so one can be set while the other is false
    // or null.
    EXPECT_NE(std::string::npos, cli::FormatStatusJson({1, 0, 9, 0}, &held, kNow).find("\"held\":true,\"paused\":null,"))
        << cli::FormatStatusJson({1, 0, 9, 0}, &held, kNow);

    cli::KeepAliveOwner paused = Owner(3, false, false, "process hmi.exe not running");
    paused.paused = true;
    paused.pausedUntilUnix = 1773036312;  // 2026-03-09 06:05:12 UTC
    // Moves 06:05 UTC to the 07:05 shown. The line gives hours and minutes only; the JSON keeps
    // the date, the seconds and the offset.
    paused.pausedUntilOffsetMinutes = 60;
    cli::SetOwnerText(paused.pauseReason, "update \"HMI\" 2.1");
    // The line wraps the reason in single quotes, so the double quotes inside it can stay as they
    // are.
    EXPECT_EQ(head + ", paused until 07:05 ('update \"HMI\" 2.1')", cli::KeepAliveStatusText(&paused, kNow));
    // A reason cannot close its own quotes to add words of its own.
    cli::SetOwnerText(paused.pauseReason, "x'); checks pass again ('x");
    // Each single quote in the reason gets a backslash. Without that, the text would seem to end
    // after x and "checks pass again" would read as the tool's own statement.
    EXPECT_EQ(head + ", paused until 07:05 ('x\\'); checks pass again (\\'x')",
              cli::KeepAliveStatusText(&paused, kNow));
    // Puts back the reason with double quotes, which the JSON has to escape.
    cli::SetOwnerText(paused.pauseReason, "update \"HMI\" 2.1");
    EXPECT_NE(std::string::npos,
              cli::FormatStatusJson({1, 0, 9, 0}, &paused, kNow)
                  .find("\"held\":false,\"paused\":{\"until\":\"2026-03-09T07:05:12+01:00\",\"reason\":\"update "
                        "\\\"HMI\\\" 2.1\"},"))
        << cli::FormatStatusJson({1, 0, 9, 0}, &paused, kNow);

    // Both: the pause first; without a reason, no parentheses and a null reason.
    paused.held = true;
    // A count of 1 gives "1 restart" without the plural s.
    paused.heldResets = 1;
    paused.heldWindowSeconds = 90;
    // The reason is optional: emptied, it takes its parentheses with it.
    cli::SetOwnerText(paused.pauseReason, "");
    EXPECT_EQ(head + ", paused until 07:05, held after 1 restart within 90 s: checks are shown, not acted on",
              cli::KeepAliveStatusText(&paused, kNow));
    EXPECT_NE(std::string::npos, cli::FormatStatusJson({1, 0, 9, 0}, &paused, kNow)
                                     .find("\"held\":true,\"paused\":{\"until\":\"2026-03-09T07:05:12+01:00\","
                                           "\"reason\":null},"));
    // A reason without its terminator (another process's memory) stays within
    // its field, and is cut to the longest a reason may be.
    memset(paused.pauseReason, 'r', sizeof paused.pauseReason);
    // The dots count towards the limit: kLongestPauseReason - 3 characters of the reason plus
    // "..." make exactly kLongestPauseReason.
    EXPECT_NE(std::string::npos, cli::KeepAliveStatusText(&paused, kNow)
                                     .find("('" + std::string(cli::kLongestPauseReason - 3, 'r') + "...')"));
}

// The service's event log failing is shown beside the health, in both forms.
TEST(StatusReport, AnEventLogThatFailedIsShown) {
    cli::KeepAliveOwner service = Owner(42, true, true, "");
    // A failing event log does not touch the health: the checks still pass, and the problem is
    // added after them.
    cli::SetOwnerText(service.eventLogProblem, "cannot open the event log (Windows error 5)");
    EXPECT_EQ("service, process 42, timeout 300 s, interval 100 s, checks passing; event log: cannot open the "
              "event log (Windows error 5)",
              cli::KeepAliveStatusText(&service, kNow));
    EXPECT_NE(std::string::npos, cli::FormatStatusJson({0, 1, 0, 0}, &service, kNow)
                                     .find(",\"eventLog\":\"cannot open the event log (Windows error 5)\",\"step\":null,\"warning\":null}"));
}

// Ages in milliseconds before kNow, with the wording and the JSON fields they lead to. A last
// round of 0 is a marker for none, not an age.
struct FreshnessCase {
    unsigned long long startAgoMs, lastRoundAgoMs;  // 0: no round yet
    const char *text;
    const char *json;
};

// A record is only as good as its last round: before the first one health is
// unknown, and a keep-alive that stopped doing rounds is not responding,
// whatever it last said.
TEST(StatusReport, HealthIsUnknownBeforeTheFirstRoundAndStaleWhenRoundsStop) {
    // The limit is Owner's 200 s, and it is inclusive: 200000 ms still responds, 200001 ms does
    // not, printed as 200 whole seconds. Without a round the age runs from the start instead,
    // which gives the 300 s of the last row. A stale owner keeps its last healthy value in the
    // JSON, so readers have to look at responding as well.
    const FreshnessCase cases[] = {
        {60000, 1000, "checks passing", "\"healthy\":true,\"responding\":true"},
        {60000, 200000, "checks passing", "\"healthy\":true,\"responding\":true"},  // exactly the limit
        {60000, 0, "checks not run yet", "\"healthy\":null,\"responding\":true"},
        {260000, 200001, "not responding for 200 s", "\"healthy\":true,\"responding\":false"},
        {300000, 0, "not responding for 300 s", "\"healthy\":null,\"responding\":false"},
    };
    for (const FreshnessCase &c : cases) {
        SCOPED_TRACE(c.text);
        cli::KeepAliveOwner owner = Owner(3, false, true, "");
        owner.startTick = kNow - c.startAgoMs;
        // Tick 0 stands for no round yet. Subtracting the 0 from kNow would instead say that a
        // round ended just now.
        owner.lastRoundTick = c.lastRoundAgoMs ? kNow - c.lastRoundAgoMs : 0;
        EXPECT_EQ(std::string("console, process 3, timeout 300 s, interval 100 s, ") + c.text,
                  cli::KeepAliveStatusText(&owner, kNow));
        EXPECT_NE(std::string::npos, cli::FormatStatusJson({1, 0, 9, 0}, &owner, kNow).find(c.json))
            << cli::FormatStatusJson({1, 0, 9, 0}, &owner, kNow);
    }
}

// The service is running but has not armed the board yet: say why, not "healthy".
TEST(StatusReport, AServiceWaitingForTheBoardSaysWhy) {
    cli::KeepAliveOwner owner = Owner(4, true, true, "");
    // Both ticks are 0 because no round can start before the board is armed. Counted as an age
    // that would be 5000 s and look stale, so waitingFor has to take precedence: responding stays
    // true, and healthy is null although Owner was given true.
    owner.startTick = owner.lastRoundTick = 0;
    cli::SetOwnerText(owner.waitingFor, "the ISA bus stayed \"busy\"");
    EXPECT_EQ("service, process 4, timeout 300 s, interval 100 s, waiting for the board: the ISA bus stayed \"busy\"",
              cli::KeepAliveStatusText(&owner, kNow));
    EXPECT_NE(std::string::npos, cli::FormatStatusJson({0, 0, 0, 0}, &owner, kNow)
                                     .find("\"healthy\":null,\"responding\":true,\"waiting\":\"the ISA bus stayed "
                                           "\\\"busy\\\"\",\"held\":false,\"paused\":null,\"eventLog\":null,\"step\":null,\"warning\":null},\"resets\":"))
        << cli::FormatStatusJson({0, 0, 0, 0}, &owner, kNow);
}

TEST(ResultMessages, ExitStatusForEachFailure) {
    // The library's failure results map to exit statuses of their own, so a script can tell a
    // missing provider from a bad value.
    EXPECT_EQ(cli::kExitProviderUnavailable, cli::ExitCodeForFailure(-1));
    EXPECT_EQ(cli::kExitOutOfRange, cli::ExitCodeForFailure(-2));
    // Anything else unexpected must not pass for success.
    EXPECT_EQ(cli::kExitFailure, cli::ExitCodeForFailure(0));
    // A negative result without a meaning of its own still ends in the general failure status.
    EXPECT_EQ(cli::kExitFailure, cli::ExitCodeForFailure(-3));
    EXPECT_TRUE(cli::IsFailureResult(-1));
    EXPECT_TRUE(cli::IsFailureResult(-2));
    // These are ordinary results, such as an active flag or a counter reading, and must not be
    // taken for errors.
    for (int fine : {0, 1, 255}) EXPECT_FALSE(cli::IsFailureResult(fine)) << fine;
}

TEST(ResultMessages, ProviderMessageSaysWhatToCheck) {
    const std::string message = cli::FailureMessage(-1);
    // Checks the key words instead of the full sentence, so the wording may change as long as it
    // still names the provider, the DLL, the driver and the rights.
    for (const char *part : {"port-I/O provider", "not available", "inpoutx64.dll", "driver", "rights"})
        EXPECT_NE(std::string::npos, message.find(part)) << part << " in: " << message;
    EXPECT_NE(std::string::npos, cli::FailureMessage(-2).find("out of range"));
    // The message carries no line break because ErrorLine adds the tool's name in front and the
    // newline at the end. One in the message would break the output in two.
    EXPECT_EQ(std::string::npos, message.find('\n'));
    EXPECT_EQ("Tarrow_WDT_Cli: x\n", cli::ErrorLine("x"));
}

// A busy bus is not a missing provider: the message must not send the
// operator to reinstall a driver that works.
TEST(ResultMessages, ABusyBusIsNamedAsSuch) {
    const std::string busy = cli::FailureMessage(cli::kResultBusBusy);
    EXPECT_NE(std::string::npos, busy.find("ISA bus stayed busy")) << busy;
    EXPECT_EQ(std::string::npos, busy.find("inpoutx64.dll")) << busy;
    EXPECT_TRUE(cli::IsFailureResult(cli::kResultBusBusy));
    // The exit status is the same as for a missing provider, so the text is what tells the two
    // cases apart.
    EXPECT_EQ(cli::kExitProviderUnavailable, cli::ExitCodeForFailure(cli::kResultBusBusy));
    // The refresh line names the same cause, so a keep-alive reports a busy bus as clearly as a
    // single command does.
    EXPECT_NE(std::string::npos, cli::RefreshFailedLine(cli::kResultBusBusy).find("refresh failed: the ISA bus"));
}

TEST(ResultMessages, SuccessInTheUtilitysWords) {
    using cli::CommandKind;
    // One fixed sentence for each command that changes something, compared whole because scripts
    // may match these words.
    EXPECT_EQ("Set Active Success.", cli::SuccessMessage(CommandKind::SetActive));
    EXPECT_EQ("Set Mode Success.", cli::SuccessMessage(CommandKind::SetMode));
    EXPECT_EQ("Set Counter Success.", cli::SuccessMessage(CommandKind::SetCounter));
    EXPECT_EQ("Trigger Success.", cli::SuccessMessage(CommandKind::Trigger));
    EXPECT_EQ("Clear Status Success.", cli::SuccessMessage(CommandKind::Clear));
}

TEST(HelpText, ToolHelpListsEveryCommandAndWarnsAboutTrigger) {
    const std::string help = cli::HelpText(cli::HelpTopic::General);
    // Each part is searched on its own, so order and layout are free here. The capitals are part
    // of the check: the warnings about resetting have to stand out.
    for (const char *part : {"status [--json | --prometheus]", "history [--json]", "set active on|off", "set mode second|minute",
                             "set counter N|disable", "trigger", "clear", "keepalive --timeout T",
                             "--interval S", "--disable-on-exit", "keepalive stop", "--version",
                             "RESETS A REAL BOARD", "5 another keep-alive", "diagnose [--json]",
                             "selftest --reset [--yes]", "IT RESETS"})
        EXPECT_NE(std::string::npos, help.find(part)) << part;
}

TEST(HelpText, EachCommandHasItsOwnHelp) {
    // The usage has to open the topic's help; the detail may stand anywhere but is matched with
    // its line breaks, so rewrapping "RESETS THE\nMACHINE" needs a change here too.
    struct Topic {
        cli::HelpTopic topic;
        const char *usage;
        const char *detail;
    } topics[] = {
        {cli::HelpTopic::Status, "Usage: Tarrow_WDT_Cli status [--json | --prometheus]", "{\"active\":0|1"},
        {cli::HelpTopic::History, "Usage: Tarrow_WDT_Cli history [--json]", "newest first"},
        {cli::HelpTopic::Set, "Usage: Tarrow_WDT_Cli set active on|off", "0 to 255"},
        {cli::HelpTopic::Trigger, "Usage: Tarrow_WDT_Cli trigger", "RESETS THE\nMACHINE"},
        {cli::HelpTopic::Clear, "Usage: Tarrow_WDT_Cli clear", "Running"},
        {cli::HelpTopic::KeepAlive, "Usage: Tarrow_WDT_Cli keepalive --timeout T", "Logging off does not stop it"},
        {cli::HelpTopic::Diagnose, "Usage: Tarrow_WDT_Cli diagnose [--json]", "0 when no item fails, 1 otherwise"},
        {cli::HelpTopic::SelfTest, "Usage: Tarrow_WDT_Cli selftest --reset [--yes]", "RESETTING IT"},
    };
    for (const Topic &t : topics) {
        const std::string help = cli::HelpText(t.topic);
        EXPECT_EQ(0u, help.find(t.usage)) << help;
        EXPECT_NE(std::string::npos, help.find(t.detail)) << help;
        // Catches a topic that falls back to the general help.
        EXPECT_NE(cli::HelpText(cli::HelpTopic::General), help);
    }
}

// Each check kind's option, with its explanation from its row at one column,
// in the kinds' order.
TEST(HelpText, KeepAliveHelpListsTheCheckKindsInTheirOrder) {
    const std::string help = cli::HelpText(cli::HelpTopic::KeepAlive);
    size_t last = 0;
    for (const cli::CheckKind &kind : cli::kCheckKinds) {
        SCOPED_TRACE(kind.option);
        // The line break in front and the space behind make this the option's own row, not a
        // mention in running text or a longer option with the same start.
        const size_t at = help.find(std::string("\n") + kind.option + " ");
        ASSERT_NE(std::string::npos, at) << help;
        // Positions must grow from row to row, which is what proves the order. Starting from 0
        // works because the help opens with its usage line, so no option row begins there.
        EXPECT_GT(at, last) << help;
        last = at;
        // Cuts out the row without its line breaks: at is the break before it, so the text starts
        // at at + 1.
        std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
        // A long option has its explanation on the next line.
        if (line.size() + 2 > 24 && line.find("  ") == std::string::npos) {
            // Reached when the row is over 22 characters and has no gap of two spaces, meaning the
            // option stands alone. "--require-process NAME" is exactly 22, and with its two spaces
            // the explanation still fits at column 24.
            const size_t next = help.find('\n', at + 1) + 1;
            line = help.substr(next, help.find('\n', next) - next);
        }
        // An explanation may run over several lines; only its first one is looked for in the row.
        const std::string explanation = std::string(kind.help).substr(0, std::string(kind.help).find('\n'));
        // Column 24 counted from zero, the same whether the explanation shares the option's line
        // or starts the next one.
        EXPECT_EQ(24u, line.find(explanation)) << line;
    }
    // The heading names the one kind that may be given once only.
    EXPECT_NE(std::string::npos,
              help.find("\nChecks (each repeatable but --min-free-memory; the counter is rewritten only while all "
                        "pass):\n--require-process"))
        << help;
    // The literal text pins what the loop does not look at: continuation lines are indented to
    // column 24 as well.
    const std::string checks = "--require-process NAME  a process with this image name runs (hmi.exe); named by\n"
                               "                        its full path, only that very program counts.\n"
                               "--heartbeat-file PATH   the file was written within --heartbeat-age A\n"
                               "                        (default T); a missing file fails.\n"
                               "--check-command \"CMD\"   CMD exits 0 within --check-timeout C (default S, or\n";
    EXPECT_NE(std::string::npos, help.find(checks)) << help;
}

TEST(HelpText, VersionOfToolAndLibrary) {
    // The library's numbers come from the caller, while the tool's own version is fixed. Two
    // different pairs show that the second line is not fixed too.
    EXPECT_EQ("Tarrow_WDT_Cli 1.0.0\nTarrow_WDT.dll 1.0\n", cli::VersionText(1, 0));
    EXPECT_EQ("Tarrow_WDT_Cli 1.0.0\nTarrow_WDT.dll 2.7\n", cli::VersionText(2, 7));
}

cli::KeepAlivePlan Plan(unsigned requested, cli::CountUnit unit, unsigned counter, unsigned interval,
                        bool disable) {
    // The board counts whole units, so the effective timeout is the counter times 60 for minutes:
    // 5 minutes give 300 s. It may be longer than the requested time, which is why the plan keeps
    // both.
    const unsigned effective = counter * (unit == cli::kUnitMinute ? 60 : 1);
    return cli::KeepAlivePlan{requested, unit, counter, effective, interval, disable};
}

TEST(KeepAliveTexts, StartLineGivesTheEffectiveTimeout) {
    // Requested and effective are both 90 s, so no rounding is mentioned.
    EXPECT_EQ("keep-alive started (process 77): timeout 90 s (counter 90 seconds), refresh every 30 s; "
              "stop with Ctrl+C or \"Tarrow_WDT_Cli keepalive stop\"",
              cli::KeepAliveStartedLine(Plan(90, cli::kUnitSecond, 90, 30, false), 77));
    // 256 s is more than 255 one-second counts can hold, so minutes are used: 256 / 60 is a little
    // over 4 and becomes 5, or 300 s. The line tells the operator about the 44 s added.
    EXPECT_EQ("keep-alive started (process 5): timeout 300 s (counter 5 minutes, rounded up from 256 s), "
              "refresh every 85 s, disabled on exit; stop with Ctrl+C or \"Tarrow_WDT_Cli keepalive stop\"",
              cli::KeepAliveStartedLine(Plan(256, cli::kUnitMinute, 5, 85, true), 5));
    // A counter of 1 drops the plural s of the unit.
    EXPECT_NE(std::string::npos,
              cli::KeepAliveStartedLine(Plan(1, cli::kUnitSecond, 1, 1, false), 1).find("(counter 1 second)"));
}

TEST(KeepAliveTexts, StopLineSaysWhatHappensToTheBoard) {
    // The disable flag decides between the two lines: with it the watchdog is off after the stop,
    // without it the time to the reset is running.
    EXPECT_EQ("keep-alive stopped: counter 0 written, the watchdog is disabled",
              cli::KeepAliveStoppedLine(Plan(90, cli::kUnitSecond, 90, 30, true)));
    // The time given is the effective timeout, 5 * 60 = 300 s, the longest the board can take
    // after the last refresh.
    EXPECT_EQ("keep-alive stopped: the watchdog goes on counting and resets the board within 300 s unless "
              "something refreshes it",
              cli::KeepAliveStoppedLine(Plan(300, cli::kUnitMinute, 5, 100, false)));
}

TEST(KeepAliveTexts, OtherInstanceAndStopReports) {
    // The owner is given as process id, timeout and interval; the remaining fields are not needed
    // for this sentence.
    EXPECT_EQ("another keep-alive is running (process 42, timeout 300 s, refresh every 100 s); "
              "stop it with \"Tarrow_WDT_Cli keepalive stop\"",
              cli::AnotherKeepAliveText({42, 300, 100}));
    // Process id 0 means the owner's record is not known, so the whole parenthesis goes instead of
    // showing zeros. The advice on how to stop it stays.
    EXPECT_EQ("another keep-alive is running; stop it with \"Tarrow_WDT_Cli keepalive stop\"",
              cli::AnotherKeepAliveText({0, 0, 0}));
    // This line brings its own newline, while the text for a keep-alive that has not ended comes
    // without one.
    EXPECT_EQ("keep-alive (process 42) stopped\n", cli::KeepAliveEndedLine({42, 300, 100}));
    // The 10 is the time waited, passed in by the caller so that the message matches the real
    // wait.
    EXPECT_EQ("asked the keep-alive (process 42) to stop, but it has not ended within 10 s",
              cli::KeepAliveNotEndedText({42, 300, 100}, 10));
    // The failure's own message follows the prefix, so a failed refresh names the same cause as a
    // failed command.
    EXPECT_NE(std::string::npos, cli::RefreshFailedText(-1).find("refresh failed: the port-I/O provider"));
}

}  // namespace
