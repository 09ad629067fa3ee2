// The service's command line: how `service` is read, which files need full
// paths, and the quoting that keeps every stored option exactly as given.
#include <gtest/gtest.h>

#include "Cli/CommandLine/CommandLine.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"

namespace {

using cli::CommandKind;
using cli::ParseCommandLine;

// The arguments start at the word "service", without a program name in front, and kind is the
// command they must be read as.
struct ServiceLine {
    std::vector<std::string> args;
    CommandKind kind;
};

TEST(ServiceCommandLine, ReadsEachActionAndKeepsTheOptionsAsTyped) {
    const ServiceLine cases[] = {
        {{"service", "install", "--timeout", "90", "--log=C:\\a b\\ka.log"}, CommandKind::ServiceInstall},
        {{"service", "run", "--timeout", "90", "--heartbeat-file", "\\\\srv\\share\\alive"}, CommandKind::ServiceRun},
        {{"service", "uninstall"}, CommandKind::ServiceUninstall},
        {{"service", "stop"}, CommandKind::ServiceStop},
    };
    for (const ServiceLine &c : cases) {
        const cli::ParseResult parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(c.kind, parsed.command.kind);
        // These two rows hold only "service" and the action, so there are no options to compare
        // and no time-out of 90 to find.
        if (c.kind == CommandKind::ServiceUninstall || c.kind == CommandKind::ServiceStop) continue;
        // Skipping the first two words leaves what the user typed after the action. For the
        // install row that is three strings, with --log=C:\a b\ka.log still one of them, neither
        // split at the equals sign nor quoted.
        EXPECT_EQ(std::vector<std::string>(c.args.begin() + 2, c.args.end()), parsed.command.serviceOptions);
        // The options are not only stored as text but also parsed, so the same line must yield the
        // number 90 as well.
        EXPECT_EQ(90u, parsed.command.keepAlive.requestedSeconds);
    }
}

struct Refused {
    std::vector<std::string> args;
    // A part of the message is enough: the test searches for it, so the wording around it may
    // change freely.
    const char *names;  // what the message must name
};

TEST(ServiceCommandLine, RefusesBadInputInOneLine) {
    const Refused cases[] = {
        {{"service"}, "install"},
        {{"service", "start"}, "\"start\""},
        {{"service", "uninstall", "now"}, "\"now\""},
        {{"service", "stop", "now"}, "\"now\""},
        {{"service", "install"}, "--timeout"},
        {{"service", "install", "--timeout", "0"}, "--timeout"},
        {{"service", "run", "--timeout", "90", "--bogus"}, "--bogus"},
        {{"service", "install", "--timeout", "90", "--heartbeat-file", "alive.txt"}, "\"alive.txt\" is not a full path"},
        {{"service", "install", "--timeout", "90", "--log", "ka.log"}, "\"ka.log\" is not a full path"},
        {{"service", "install", "--timeout", "90", "--log", "C:ka.log"}, "\"C:ka.log\" is not a full path"},
        {{"service", "check", "--timeout", "90", "--metrics-file", "wdt.prom"}, "\"wdt.prom\" is not a full path"},
        {{"service", "run", "--timeout", "90", "--heartbeat-file", "\\alive"}, "\"\\alive\" is not a full path"},
        // The service runs check commands as LocalSystem: never through the search path.
        {{"service", "install", "--timeout", "90", "--check-command", "check.exe -q"},
         "--check-command \"check.exe -q\" does not name its program by a full path"},
        {{"service", "check", "--timeout", "90", "--check-command", "C:\\app\\ok.exe", "--check-command", "cmd /c x"},
         "\"cmd /c x\" does not name its program by a full path"},
    };
    for (const Refused &c : cases) {
        const cli::ParseResult parsed = ParseCommandLine(c.args);
        // An accepted line ends the test here, as there would be no error text to search; the
        // failure shows which row it was.
        ASSERT_FALSE(parsed.ok) << c.names;
        EXPECT_NE(std::string::npos, parsed.error.find(c.names)) << parsed.error;
        EXPECT_EQ(std::string::npos, parsed.error.find('\n')) << parsed.error;
    }
}

TEST(ServiceCommandLine, FullPaths) {
    for (const char *path : {"C:\\app\\alive", "c:/app/alive", "\\\\server\\share\\alive", "//server/share/x"})
        EXPECT_TRUE(cli::IsFullPath(path)) << path;
    // A drive or a leading backslash alone is not enough: "C:alive" depends on the current
    // directory of drive C, and "\alive" on the current drive. Three leading backslashes leave the
    // server name empty.
    for (const char *path : {"", "alive", "app\\alive", "C:", "C:alive", "\\alive", "\\\\\\x", ".\\alive"})
        EXPECT_FALSE(cli::IsFullPath(path)) << path;
}

struct Quoting {
    const wchar_t *arg;
    const wchar_t *quoted;
};

// The rules: a backslash is literal unless a run of them ends in a quote;
// such a run is doubled, and the quote itself escaped.
TEST(ServiceCommandLine, QuotesByTheWindowsArgumentRules) {
    // In a\"b the single backslash stands before a quote, so it becomes two, and the quote gets
    // one of its own: three backslashes, then the quote. The backslash ending "C:\dir with blank\"
    // is doubled because the closing quote follows it; otherwise that quote would be read as part
    // of the argument. An empty argument needs its pair of quotes, or it would vanish from the
    // line.
    const Quoting cases[] = {
        {L"--timeout", L"--timeout"},
        {L"C:\\app\\alive", L"C:\\app\\alive"},
        {L"", L"\"\""},
        {L"C:\\Program Files\\app\\alive", L"\"C:\\Program Files\\app\\alive\""},
        {L"C:\\dir with blank\\", L"\"C:\\dir with blank\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"x\" service uninstall \"", L"\"x\\\" service uninstall \\\"\""},
        {L"tab\there", L"\"tab\there\""},
    };
    for (const Quoting &c : cases) EXPECT_EQ(std::wstring(c.quoted), cli::QuoteArgument(c.arg)) << c.arg;
}

TEST(ServiceCommandLine, StoredLineQuotesTheProgramAlways) {
    // This program path has no blank and is quoted all the same, while among the options only the
    // log path with a blank gets quotes.
    EXPECT_EQ(L"\"C:\\Tools\\Tarrow_WDT_Cli.exe\" service run --timeout 90 --log \"C:\\my logs\\ka.log\"",
              cli::ServiceCommandLine(L"C:\\Tools\\Tarrow_WDT_Cli.exe",
                                      {L"--timeout", L"90", L"--log", L"C:\\my logs\\ka.log"}));
    // With no options the line ends right after "run", without a trailing blank.
    EXPECT_EQ(L"\"C:\\Program Files\\Tarrow\\Tarrow_WDT_Cli.exe\" service run",
              cli::ServiceCommandLine(L"C:\\Program Files\\Tarrow\\Tarrow_WDT_Cli.exe", {}));
}

}  // namespace
