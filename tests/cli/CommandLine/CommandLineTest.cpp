// The command line as the tool reads it: every accepted form gives the right
// command, and every kind of bad input is refused with a message naming it.
#include <gtest/gtest.h>


#include "Cli/CommandLine/CommandLine.h"
#include "Words.h"

namespace {

using cli::CommandKind;
using cli::HelpTopic;
using cli::ParseCommandLine;


struct Accepted {
    const char *line;
    CommandKind kind;
    int value;
    bool json;
};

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
        {"service check --timeout 90 --log C:\\app\\wdt.log", CommandKind::ServiceCheck, 0, false},
        {"--version", CommandKind::Version, 0, false},
        {"session-agent 0123456789abcdef0123456789abcdef", CommandKind::SessionAgent, 0, false},
    };
    for (const Accepted &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(c.kind, result.command.kind);
        if (c.kind == CommandKind::SessionAgent) EXPECT_EQ("0123456789abcdef0123456789abcdef", result.command.agentToken);
        EXPECT_EQ(c.value, result.command.value);
        EXPECT_EQ(c.json, result.command.json);
        EXPECT_EQ(std::string(c.line).find("--prometheus") != std::string::npos, result.command.prometheus);
        EXPECT_EQ("", result.error);
    }
}

struct HelpCase {
    const char *line;
    HelpTopic topic;
};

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
    };
    for (const HelpCase &c : cases) {
        SCOPED_TRACE(c.line);
        const cli::ParseResult result = ParseCommandLine(Words(c.line));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(CommandKind::Help, result.command.kind);
        EXPECT_EQ(c.topic, result.command.helpTopic);
    }
}

struct KeepAliveCase {
    const char *line;
    cli::CountUnit unit;
    unsigned counter;
    unsigned interval;
    bool disableOnExit;
};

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
        EXPECT_EQ(c.interval, result.command.keepAlive.intervalSeconds);
        EXPECT_EQ(c.disableOnExit, result.command.keepAlive.disableOnExit);
    }
}

struct Refused {
    const char *line;
    const char *named;     // what was wrong
    const char *accepted;  // what is accepted instead
};

TEST(CommandLine, RefusesBadInputNamingWhatAndWhatIsAccepted) {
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
        {"keepalive --timeout 5h", "\"5h\" is not a duration", "\"5m\""},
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
        ASSERT_FALSE(result.ok);
        EXPECT_NE(std::string::npos, result.error.find(c.named)) << result.error;
        EXPECT_NE(std::string::npos, result.error.find(c.accepted)) << result.error;
        EXPECT_EQ(std::string::npos, result.error.find('\n')) << "one line only";
    }
}

TEST(CommandLine, KeepsArgumentsThatContainSpacesWhole) {
    const cli::ParseResult result = ParseCommandLine({"set", "counter", "1 2"});
    ASSERT_FALSE(result.ok);
    EXPECT_NE(std::string::npos, result.error.find("\"1 2\" is not a number")) << result.error;
}

struct ControlCase {
    std::vector<std::string> args;
    const char *shown;
};

// A stray CR (a script with Windows line endings) or a line break inside an
// argument is shown escaped, and the message stays on one line.
TEST(CommandLine, ShowsControlCharactersInArgumentsVisibly) {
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
        for (char ch : result.error)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << result.error;
    }
}

}  // namespace
