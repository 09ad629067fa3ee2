// The command line as the tool reads it: every accepted form gives the right
// command, and every kind of bad input is refused with a message naming it.
#include <gtest/gtest.h>


#include "Cli/CommandLine/CommandLine.h"
#include "Words.h"

namespace {

using cli::CommandKind;
using cli::HelpTopic;
using cli::ParseCommandLine;


// Feeds tables of command lines to ParseCommandLine and compares the result: ok, the error text
// and the fields of the command. Words turns a row's line into arguments; where an argument itself
// holds spaces or control characters, the test passes a vector instead. Accepted rows check the
// command's kind and values, refused rows look for fragments of the message, so its other wording
// may change. SCOPED_TRACE labels a failure with its row, and a failed ASSERT ends that test,
// leaving the rows after it unchecked.
struct Accepted {
    const char *line;
    CommandKind kind;
    // The number a set command carries: on is 1 and off 0, minute is 1 and second 0, and a counter
    // is itself. Commands without a number expect 0.
    int value;
    bool json;
};

// Leading zeros do not make a counter octal or wrong: 007 is 7. Disabling the counter gives the
// same command as setting it to 0. A resume has the kind KeepAliveMaintenance, which a pause
// shares; PauseAndResume tells the two apart.
TEST(CommandLine, AcceptsEveryCommandForm) {
    const Accepted cases[] = {
        {"status", CommandKind::Status, 0, false},
        {"status --json", CommandKind::Status, 0, true},
        {"status --prometheus", CommandKind::Status, 0, false},
        {"history", CommandKind::History, 0, false},
        {"history --json", CommandKind::History, 0, true},
        {"set active on", CommandKind::SetActive, 1, false},
        {"set active off", CommandKind::SetActive, 0, false},
        {"set mode second", CommandKind::SetMode, 0, false},
        {"set mode minute", CommandKind::SetMode, 1, false},
        {"set counter 0", CommandKind::SetCounter, 0, false},
        {"set counter 1", CommandKind::SetCounter, 1, false},
        {"set counter 255", CommandKind::SetCounter, 255, false},
        {"set counter 007", CommandKind::SetCounter, 7, false},
        {"set counter disable", CommandKind::SetCounter, 0, false},
        {"trigger", CommandKind::Trigger, 0, false},
        {"clear", CommandKind::Clear, 0, false},
        {"keepalive stop", CommandKind::KeepAliveStop, 0, false},
        {"keepalive resume", CommandKind::KeepAliveMaintenance, 0, false},
        {"service check --timeout 90 --log C:\\app\\wdt.log", CommandKind::ServiceCheck, 0, false},
        {"--version", CommandKind::Version, 0, false},
        {"session-agent 0123456789abcdef0123456789abcdef", CommandKind::SessionAgent, 0, false},
        {"diagnose", CommandKind::Diagnose, 0, false},
        {"diagnose --json", CommandKind::Diagnose, 0, true},
        {"selftest --reset", CommandKind::SelfTest, 0, false},
        {"selftest --reset --yes", CommandKind::SelfTest, 0, false},
        {"selftest --yes --reset", CommandKind::SelfTest, 0, false},
    };
    for (const Accepted &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        // The command's fields are compared once parsing has succeeded; on failure the parser's
        // own message explains the row.
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(c.kind, result.command.kind);
        // The token is compared in the one row that has it, and must come through unchanged.
        if (c.kind == CommandKind::SessionAgent) EXPECT_EQ("0123456789abcdef0123456789abcdef", result.command.agentToken);
        EXPECT_EQ(c.value, result.command.value);
        EXPECT_EQ(c.json, result.command.json);
        // The table has no column for this flag, so the row's own text decides: "status
        // --prometheus" expects true here and false for json, and rows without the word expect
        // false.
        EXPECT_EQ(std::string(c.line).find("--prometheus") != std::string::npos, result.command.prometheus);
        // Taken from the text as above. The selftest rows give --yes after --reset, before it and
        // not at all, so the order must not matter and a missing --yes must not be assumed.
        EXPECT_EQ(std::string(c.line).find("--yes") != std::string::npos, result.command.yes);
        // Success leaves no message behind, so a caller never finds an error beside an accepted
        // command.
        EXPECT_EQ("", result.error);
    }
}

// A line that asks for help, and the topic it must lead to. General stands for help that names no
// command.
struct HelpCase {
    const char *line;
    HelpTopic topic;
};

// The request may come before the command or after it, as "--help keepalive" and "keepalive
// --help" show. It also outranks values that are refused without it: "keepalive --timeout 0" is an
// error in the table of refused lines, yet with --help added it parses.
TEST(CommandLine, HelpForTheToolAndEachCommand) {
    const HelpCase cases[] = {
        {"--help", HelpTopic::General},
        {"-h", HelpTopic::General},
        {"/?", HelpTopic::General},
        {"help", HelpTopic::General},
        {"help status", HelpTopic::Status},
        {"--help keepalive", HelpTopic::KeepAlive},
        {"status --help", HelpTopic::Status},
        {"history --help", HelpTopic::History},
        {"set --help", HelpTopic::Set},
        {"set counter 999 --help", HelpTopic::Set},  // help wins over a bad value
        {"trigger --help", HelpTopic::Trigger},
        {"clear -h", HelpTopic::Clear},
        {"keepalive --help", HelpTopic::KeepAlive},
        {"keepalive --timeout 0 --help", HelpTopic::KeepAlive},
        {"diagnose --help", HelpTopic::Diagnose},
        {"selftest --reset --help", HelpTopic::SelfTest},  // help, never the reset
        {"help selftest", HelpTopic::SelfTest},
    };
    for (const HelpCase &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        ASSERT_TRUE(result.ok) << result.error;
        // With the kind Help the command named on the line is not to be run; it survives as the
        // topic alone. For "selftest --reset --help" that keeps the reset from happening.
        EXPECT_EQ(CommandKind::Help, result.command.kind);
        EXPECT_EQ(c.topic, result.command.helpTopic);
    }
}

// The settings expected from a keep-alive line. The counter is in the unit beside it, while the
// interval is in seconds whichever unit the counter has.
struct KeepAliveCase {
    const char *line;
    cli::CountUnit unit;
    unsigned counter;
    unsigned interval;
    bool disableOnExit;
};

// A timeout up to 255 fits the counter in seconds; 300 does not and becomes 5 minutes. Without
// --interval the expected interval is a third of the timeout: 90 gives 30 and 9 gives 3. Options
// may come in either order, with their value after a space or an equals sign.
TEST(CommandLine, KeepAliveOptions) {
    const KeepAliveCase cases[] = {
        {"keepalive --timeout 90", cli::kUnitSecond, 90, 30, false},
        {"keepalive --timeout=90s --interval=10", cli::kUnitSecond, 90, 10, false},
        {"keepalive --disable-on-exit --interval 2 --timeout 5m", cli::kUnitMinute, 5, 2, true},
        {"keepalive --timeout 9", cli::kUnitSecond, 9, 3, false},
        {"keepalive --timeout 300 --interval 1m", cli::kUnitMinute, 5, 60, false},
    };
    for (const KeepAliveCase &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(CommandKind::KeepAlive, result.command.kind);
        EXPECT_EQ(c.unit, result.command.keepAlive.unit);
        EXPECT_EQ(c.counter, result.command.keepAlive.counter);
        // An interval typed in minutes arrives converted: "1m" is 60, even though the counter of
        // that row is 5 in minutes.
        EXPECT_EQ(c.interval, result.command.keepAlive.intervalSeconds);
        EXPECT_EQ(c.disableOnExit, result.command.keepAlive.disableOnExit);
    }
}

// A line that must fail, with two fragments that must both occur in its one error message.
struct Refused {
    const char *line;
    const char *named;     // what was wrong
    const char *accepted;  // what is accepted instead
};

// The rows sit on both sides of the limits. The longest timeout is 255 minutes, or 15300 s, so
// 15301 is refused, and so is 5h, which is 300 minutes. A pause may last 24 h, or 86400 s, so
// 86401 is refused. With a timeout of 10 the interval ends at 9, since it must stay below the
// timeout.
TEST(CommandLine, RefusesBadInputNamingWhatAndWhatIsAccepted) {
    // A number too large for 64 bits must still be called out of range, whereas "12abc" and a lone
    // "-" are not numbers at all. Commands are matched by case, so "STATUS" is unknown. Unlike in
    // the help table, --help does not win in the session-agent and service rows here.
    const Refused cases[] = {
        // The service's agent takes its pipe's token and nothing else.
        {"session-agent", "session-agent is the service's own", "TOKEN"},
        {"session-agent ..\\pipe\\other", "session-agent is the service's own", "TOKEN"},
        {"session-agent 0123456789abcdef0123456789abcdef --help", "session-agent is the service's own", "TOKEN"},
        {"session-agent --help", "session-agent is the service's own", "TOKEN"},
        {"", "no command", "status, set, trigger"},
        {"frobnicate", "\"frobnicate\"", "status, set, trigger, clear, keepalive"},
        {"STATUS", "\"STATUS\"", "status"},
        {"status --yaml", "\"--yaml\"", "status [--json | --prometheus]"},
        {"status --json --json", "\"--json\"", "status [--json | --prometheus]"},
        {"status --json --prometheus", "\"--prometheus\"", "status [--json | --prometheus]"},
        {"history --prometheus", "\"--prometheus\"", "history [--json]"},
        {"history --json --json", "\"--json\"", "history [--json]"},
        {"diagnose --prometheus", "\"--prometheus\"", "diagnose [--json]"},
        {"selftest", "selftest needs --reset", "selftest --reset [--yes]"},
        {"selftest --yes", "selftest needs --reset", "it resets this machine"},
        {"selftest --reset --reset", "\"--reset\"", "selftest --reset [--yes]"},
        {"selftest --reset now", "\"now\"", "selftest --reset [--yes]"},
        {"set", "set needs", "set active on|off, set mode second|minute, set counter 0-255|disable"},
        {"set speed 3", "\"speed\"", "active, mode or counter"},
        {"set active", "set active needs", "on or off"},
        {"set active yes", "\"yes\"", "on or off"},
        {"set mode", "set mode needs", "second or minute"},
        {"set mode hour", "\"hour\"", "second or minute"},
        {"set counter", "set counter needs", "0 to 255"},
        {"set counter 256", "counter 256 is out of range", "0 to 255"},
        {"set counter -1", "counter -1 is out of range", "0 to 255"},
        {"set counter 99999999999999999999", "out of range", "0 to 255"},
        {"set counter 12abc", "\"12abc\" is not a number", "0 to 255"},
        {"set counter -", "\"-\" is not a number", "0 to 255"},
        {"set counter 5 6", "\"6\"", "set counter"},
        {"trigger now", "\"now\"", "trigger (no arguments)"},
        {"clear all", "\"all\"", "clear (no arguments)"},
        {"--version 2", "\"2\"", "--version"},
        {"help me", "\"me\"", "status, set"},
        {"keepalive", "needs --timeout", "--timeout T"},
        {"keepalive --timeout", "--timeout needs a value", "255 minutes"},
        {"keepalive --timeout 0", "\"0\" is zero", "1 to 255 seconds"},
        {"keepalive --timeout 0m", "\"0m\" is zero", "1 to 255 seconds"},
        {"keepalive --timeout 256m", "\"256m\" is longer", "255 minutes"},
        {"keepalive --timeout 15301", "\"15301\" is longer", "255 minutes"},
        {"keepalive --timeout 5h", "\"5h\" is longer", "255 minutes"},
        {"keepalive --timeout 5d", "\"5d\" is not a duration", "\"5m\""},
        {"keepalive --timeout -5", "\"-5\" is not a duration", "\"90s\""},
        {"keepalive --timeout= ", "\"\" is not a duration", "\"90s\""},
        {"keepalive --timeout 1", "leaves no time", "at least 2 s"},
        {"keepalive --timeout 2", "could refresh the watchdog 6 s after the last refresh", "lengthen --timeout"},
        {"keepalive --timeout 10 --interval 10", "\"10\" is not below the timeout", "1 to 9 seconds"},
        {"keepalive --timeout 10 --interval 11", "\"11\" is not below the timeout", "1 to 9 seconds"},
        {"keepalive --timeout 10 --interval 0", "\"0\" is zero", "1 to 9 seconds"},
        {"keepalive --timeout 10 --interval x", "\"x\" is not a duration", "1 to 9 seconds"},
        {"keepalive --timeout 10 --interval", "--interval needs a value", "below the timeout"},
        {"keepalive --timeout 10 --timeout 20", "--timeout is given twice", "once"},
        {"keepalive --timeout 10 --interval 2 --interval 3", "--interval is given twice", "once"},
        {"keepalive --timeout 10 --disable-on-exit --disable-on-exit", "given twice", "once"},
        {"keepalive --timeout 10 --forever", "\"--forever\"", "--disable-on-exit"},
        {"keepalive stop now", "\"now\"", "keepalive stop"},
        {"keepalive --timeout 10 stop", "stop takes no options", "keepalive stop"},
        {"keepalive --timeout 10 pause 5m", "pause takes no keep-alive options", "keepalive pause DURATION"},
        {"keepalive --timeout 10 --reset-limit 3/soon", "\"soon\" is not a duration", "\"3/1h\""},
        {"keepalive --timeout 10 --reset-limit 3", "\"3\" is not K/W", "or off"},
        {"keepalive --timeout 10 --reset-limit 0/1h", "\"0\" is not a count of 1 to 50", "or off"},
        {"keepalive --timeout 10 --reset-limit 51/1h", "\"51\" is not a count", "or off"},
        {"keepalive --timeout 10 --reset-limit x/1h", "\"x\" is not a count", "or off"},
        {"keepalive --timeout 10 --reset-limit 3/0", "\"0\" is not a duration above 0", "up to 24 h"},
        {"keepalive --timeout 10 --reset-limit 3/25h", "\"25h\" is longer than 24 h", "or off"},
        {"keepalive --timeout 10 --reset-limit OFF", "\"OFF\" is not K/W", "or off"},
        {"keepalive --timeout 10 --reset-limit", "--reset-limit needs a value", "or off"},
        {"service check --timeout 10 --reset-limit 3/soon", "\"soon\" is not a duration", "or off"},
        // A pause is bounded, so that a forgotten one ends by itself.
        {"keepalive pause", "keepalive pause needs a duration", "up to 24 h"},
        {"keepalive pause 25h", "longer than 24 h", "up to 24 h"},
        {"keepalive pause 86401", "longer than 24 h", "up to 24 h"},
        {"keepalive pause 0", "ends at once", "up to 24 h"},
        {"keepalive pause soon", "\"soon\" is not a duration", "up to 24 h"},
        {"keepalive pause 5m now", "\"now\"", "keepalive pause DURATION [--reason TEXT]"},
        {"keepalive pause 5m --reason", "--reason needs a value", "one line"},
        {"keepalive pause 5m --reason a --reason b", "--reason is given twice", "once"},
        {"keepalive resume now", "\"now\"", "keepalive resume"},
        // The service's options are the keep-alive's; messages name the command typed.
        {"service install --interval 5", "service install needs --timeout", "--timeout T"},
        {"service run --timeout 10 --forever", "\"--forever\" for service run", "--disable-on-exit"},
        // What installers and the service manager run takes no help among its options.
        {"service check --timeout 5m --help", "\"--help\" is not a keep-alive option", "service --help"},
        {"service run -h --timeout 5m", "\"-h\" is not a keep-alive option", "service --help"},
        // check refuses what install would refuse, full paths included.
        {"service check --interval 5", "service check needs --timeout", "--timeout T"},
        {"service check --timeout 10 --log wdt.log", "\"wdt.log\" is not a full path", "C:\\app\\alive"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        // A line accepted by mistake ends the test here, before its empty message is searched.
        ASSERT_FALSE(result.ok);
        EXPECT_NE(std::string::npos, result.error.find(c.named)) << result.error;
        // The second search makes the message useful to the person typing: it must also show a
        // form or range that would have worked, such as "0 to 255" for a counter of 256.
        EXPECT_NE(std::string::npos, result.error.find(c.accepted)) << result.error;
        EXPECT_EQ(std::string::npos, result.error.find('\n')) << "one line only";
    }
}

// The pause's length and reason as typed; the reason one line of text, short
// enough for the owner page that shows it.
TEST(CommandLine, PauseAndResume) {
    // Arguments are given as a vector because a reason such as "update HMI 2.1" holds spaces and
    // must stay one argument.
    const struct {
        std::vector<std::string> args;
        // The length in seconds whatever unit was typed: 30m is 1800, 24h is 86400, the longest
        // allowed, and a bare 1 is one second.
        unsigned long long seconds;
        // Empty when no --reason was given. The limit counts bytes, not characters: 120 are
        // accepted here, and the ü in "für" uses two of them.
        std::string reason;
    } accepted[] = {
        {{"keepalive", "pause", "30m"}, 1800, ""},
        {{"keepalive", "pause", "24h", "--reason", "update HMI 2.1"}, 86400, "update HMI 2.1"},
        {{"keepalive", "pause", "5s", "--reason=Wartung f\xc3\xbcr HMI"}, 5, "Wartung f\xc3\xbcr HMI"},
        {{"keepalive", "pause", "1", "--reason", std::string(120, 'r')}, 1, std::string(120, 'r')},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.args[2]);
        const cli::ParseResult result = ParseCommandLine(c.args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(CommandKind::KeepAliveMaintenance, result.command.kind);
        // Pause and resume share one command kind, so this field is what separates them.
        EXPECT_EQ(cli::MaintenanceKind::Pause, result.command.maintenance.kind);
        EXPECT_EQ(c.seconds, result.command.maintenance.seconds);
        EXPECT_EQ(c.reason, result.command.maintenance.reason);
    }
    const cli::ParseResult resume = ParseCommandLine({"keepalive", "resume"});
    ASSERT_TRUE(resume.ok);
    EXPECT_EQ(cli::MaintenanceKind::Resume, resume.command.maintenance.kind);

    // One byte over the limit is refused, as are control characters, tabs included. U+0085 and
    // U+2028 are valid UTF-8 but break lines, so they count as "not one line". The last three rows
    // are malformed UTF-8: a lone Latin-1 byte, an overlong form of "/", and a three-byte
    // character cut after two.
    const struct {
        std::string reason;
        const char *named;
    } refused[] = {
        {std::string(121, 'r'), "121 bytes, more than the 120"},
        {"line one\nline two", "not one line"},
        {"stray CR\r", "not one line"},
        {"tab\there", "not one line"},
        {"next line \xc2\x85", "not one line"},
        {"line separator \xe2\x80\xa8", "not one line"},
        {"latin-1 f\xfcr", "not UTF-8"},
        {"overlong \xc0\xaf", "not UTF-8"},
        {"cut \xe2\x80", "not UTF-8"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.named);
        // The duration is valid, so the reason is the one thing left to refuse.
        const cli::ParseResult result = ParseCommandLine({"keepalive", "pause", "5m", "--reason", c.reason});
        ASSERT_FALSE(result.ok);
        EXPECT_NE(std::string::npos, result.error.find(c.named)) << result.error;
        EXPECT_EQ(std::string::npos, result.error.find('\n')) << "one line only";
    }
}

TEST(CommandLine, KeepsArgumentsThatContainSpacesWhole) {
    // Split at the space, this would be counter 1 followed by a stray "2", a different error. The
    // message must instead quote the argument whole.
    const cli::ParseResult result = ParseCommandLine({"set", "counter", "1 2"});
    ASSERT_FALSE(result.ok);
    EXPECT_NE(std::string::npos, result.error.find("\"1 2\" is not a number")) << result.error;
}

struct ControlCase {
    std::vector<std::string> args;
    // The fragment expected in the message, quotes included, with control characters already in
    // their escaped form.
    const char *shown;
};

// A stray CR (a script with Windows line endings) or a line break inside an
// argument is shown escaped, and the message stays on one line.
TEST(CommandLine, ShowsControlCharactersInArgumentsVisibly) {
    // Carriage return, line feed and tab have short escapes; other control characters become \x
    // and two uppercase hex digits. The explicit length of 3 keeps the zero byte inside "5\0m",
    // which would otherwise end the string after the 5. A typed backslash is not doubled, so a
    // path reads as it was entered.
    const ControlCase cases[] = {
        {{"status\r"}, "\"status\\r\""},
        {{"set", "counter", "1\n2"}, "\"1\\n2\""},
        {{"set", "mode", "a\tb"}, "\"a\\tb\""},
        {{"keepalive", "--timeout", std::string("5\0m", 3)}, "\"5\\x00m\""},
        {{"keepalive", "--timeout", "90", "--interval", "\x1b[2J"}, "\"\\x1B[2J\""},
        {{"set", "\x7f"}, "\"\\x7F\""},
        {{"status", "C:\\dir\\x"}, "\"C:\\dir\\x\""},  // backslashes as typed
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.shown);
        const cli::ParseResult result = ParseCommandLine(c.args);
        ASSERT_FALSE(result.ok);
        EXPECT_NE(std::string::npos, result.error.find(c.shown)) << result.error;
        // Checks the whole message, not just the quoted argument. The cast matters where char is
        // signed: bytes from 0x80 up, as in UTF-8 text, would be negative and wrongly count as
        // below 0x20.
        for (char ch : result.error)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << result.error;
    }
}

}  // namespace
