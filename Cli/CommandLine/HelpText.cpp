/*
 * Holds the help texts and returns the one for a HelpTopic, and also builds the version lines. All
 * topics but one are fixed strings. The keep-alive's help is put together on each call from a
 * fixed head, the rows CheckOptionsHelp makes out of kCheckKinds, and a fixed tail, so a new check
 * kind shows up without an edit here. The other texts repeat by hand what the parsers and reports
 * do, and have to be changed along with them.
 */
#include "Cli/CommandLine/HelpText.h"

#include <stddef.h>

#include "KeepAlive/Plan/CheckKinds.h"
#include "ToolBase/Texts/CliVersion.h"

namespace cli {

namespace {

// Where the options' explanations begin in the keep-alive's help.
const size_t kOptionColumn = 24;

// "Checks (each repeatable but --min-free-memory; ...):", then
// "--require-process NAME  a process with ...", one row per check kind in
// the checks' order; an explanation of several lines keeps its column.
std::string CheckOptionsHelp() {
    // Collects the options that may be given once. The first is introduced by " but " and later
    // ones by ", ", which yields "each repeatable but --a, --b". If every kind were repeatable it
    // would stay empty and the heading would still read well.
    std::string once;
    for (const CheckKind &kind : kCheckKinds)
        if (!kind.repeatable) once += std::string(once.empty() ? " but " : ", ") + kind.option;
    std::string text = "Checks (each repeatable" + once + "; the counter is rewritten only while all pass):\n";
    for (const CheckKind &kind : kCheckKinds) {
        // Quotes around the placeholder show the reader that the value has to be quoted when
        // typed. They count towards the width measured below.
        const std::string value = kind.quotedValue ? "\"" + std::string(kind.placeholder) + "\"" : kind.placeholder;
        std::string line = std::string(kind.option) + " " + value;
        // An option too long for the column has its explanation below it.
        if (line.size() + 2 > kOptionColumn) line += "\n";
        // A short line is filled up to 24. A line that got the line break has at least 23 + 1
        // characters, so it always takes the other branch, which adds 24 spaces after the break to
        // indent the new line. The two limits belong together: a different gap above would need a
        // second look at this test.
        line.resize(line.size() < kOptionColumn ? kOptionColumn : line.size() + (line.back() == '\n' ? kOptionColumn : 0),
                    ' ');
        // Copies the explanation character by character, so that each line break in it is followed
        // by the indent of the column. The text in the table therefore needs no indentation of its
        // own, and no final break, since the row adds one.
        for (const char *c = kind.help; *c; ++c) {
            line += *c;
            if (*c == '\n') line.append(kOptionColumn, ' ');
        }
        text += line + "\n";
    }
    return text;
}

// Adjacent literals join without a separator, so each line needs its own \n. Explanations start at
// column 41: "set mode second|minute" ends at 39 and just fits, while a longer form such as the
// one for selftest puts its explanation on the next line behind 41 spaces. The service's stop, run
// and check are left to kService.
const char kGeneral[] =
    "Tarrow_WDT_Cli reads and sets the board's hardware watchdog and keeps it fed.\n"
    "\n"
    "Usage:\n"
    "  Tarrow_WDT_Cli status [--json | --prometheus]\n"
    "                                         show Active, Mode, Counter, Status, the last reset\n"
    "  Tarrow_WDT_Cli history [--json]        list the watchdog resets, newest first\n"
    "  Tarrow_WDT_Cli set active on|off       switch the watchdog device on or off\n"
    "  Tarrow_WDT_Cli set mode second|minute  choose the count unit\n"
    "  Tarrow_WDT_Cli set counter N|disable   load the counter (1 to 255 units; 0 or disable stops it)\n"
    "  Tarrow_WDT_Cli trigger                 force a time-out now: THIS RESETS A REAL BOARD\n"
    "  Tarrow_WDT_Cli clear                   clear the time-out status\n"
    "  Tarrow_WDT_Cli keepalive --timeout T [--interval S] [--disable-on-exit]\n"
    "                                         keep the watchdog fed until stopped\n"
    "  Tarrow_WDT_Cli keepalive stop          stop the running keep-alive\n"
    "  Tarrow_WDT_Cli keepalive pause DURATION [--reason TEXT]\n"
    "                                         maintenance: feed whatever the checks say\n"
    "  Tarrow_WDT_Cli keepalive resume        act on the checks again\n"
    "  Tarrow_WDT_Cli service install <keepalive options>\n"
    "                                         run the keep-alive as a Windows service\n"
    "  Tarrow_WDT_Cli service uninstall       stop and remove the service\n"
    "  Tarrow_WDT_Cli diagnose [--json]       is this machine protected? each item OK, WARN or FAIL\n"
    "  Tarrow_WDT_Cli selftest --reset [--yes]\n"
    "                                         prove that the watchdog resets this machine: IT RESETS\n"
    "  Tarrow_WDT_Cli --version               show the tool's and the library's versions\n"
    "  Tarrow_WDT_Cli <command> --help        help for one command\n"
    "\n"
    "Exit status: 0 success; 1 failure (no keep-alive to stop, it did not end, or it\n"
    "ended without writing its last counter); 2 bad input, nothing sent to the board;\n"
    "3 port-I/O provider not available, or the bus stayed busy; 4 value refused by\n"
    "the library; 5 another keep-alive is running. diagnose: 0 when nothing fails.\n";

// The bar between the two formats is enforced by ParseStatus, which accepts one of them, once. Its
// usage line is typed separately there, so a new format has to be added in both places.
const char kStatus[] =
    "Usage: Tarrow_WDT_Cli status [--json | --prometheus]\n"
    "\n"
    "Reads the watchdog and prints one line per quantity:\n"
    "  Active : Active | Inactive\n"
    "  Mode : Second | Minute               the count unit\n"
    "  Counter : 1 to 255 | 0 (Disable)     units left before a time-out\n"
    "  Status : Running | Time-out\n"
    "then the keep-alive and the last watchdog reset. It only reads: the time-out\n"
    "status stays as it is.\n"
    "\n"
    "--json prints one line for scripts instead:\n"
    "  {\"active\":0|1,\"mode\":0|1,\"counter\":0-255,\"status\":0|1,...}\n"
    "--prometheus prints the metrics in Prometheus text format.\n";

// The 50 is typed into the text and not taken from a constant, so a changed limit has to be
// changed here as well.
const char kHistory[] =
    "Usage: Tarrow_WDT_Cli history [--json]\n"
    "\n"
    "Lists the watchdog resets the keep-alive noticed at its start, newest first,\n"
    "with what it had recorded before each: the last 50, and the count of all.\n";

// The accepted words are those ParseSet compares with, exactly as spelled. 0 and disable give the
// same Command, kind SetCounter with value 0, so nothing after the parser can tell them apart.
const char kSet[] =
    "Usage: Tarrow_WDT_Cli set active on|off\n"
    "       Tarrow_WDT_Cli set mode second|minute\n"
    "       Tarrow_WDT_Cli set counter N|disable\n"
    "\n"
    "active   switches the watchdog device on or off.\n"
    "mode     chooses the count unit, seconds or minutes.\n"
    "counter  loads the counter with N units, 0 to 255; 0 (or disable) stops the count.\n"
    "         An active watchdog whose counter runs out resets the board.\n";

// The parser asks no confirming word for trigger, unlike selftest with its --reset, and goes on at
// once. The warning in the help has to carry that.
const char kTrigger[] =
    "Usage: Tarrow_WDT_Cli trigger\n"
    "\n"
    "WARNING: forces a watchdog time-out at once. On a real board this RESETS THE\n"
    "MACHINE immediately: unsaved work is lost. Use it only to test the reset path.\n";

// The status meant here is the one diagnose reads for its "last restart" item, which says
// "time-out status clear" when the bit is not set.
const char kClear[] =
    "Usage: Tarrow_WDT_Cli clear\n"
    "\n"
    "Clears the time-out status, so that Status reads Running again.\n";

// By the rules printed here, 90 counts as 90 seconds with a default interval of 30, and 256 s is
// above the seconds range and becomes 5 minutes, which is 300 s. The text ends with an empty line
// so that the checks' heading, which CheckOptionsHelp puts first, starts a paragraph of its own.
const char kKeepAliveHead[] =
    "Usage: Tarrow_WDT_Cli keepalive --timeout T [--interval S] [--disable-on-exit] [checks]\n"
    "       Tarrow_WDT_Cli keepalive stop\n"
    "       Tarrow_WDT_Cli keepalive pause DURATION [--reason TEXT]\n"
    "       Tarrow_WDT_Cli keepalive resume\n"
    "\n"
    "Keeps the watchdog fed while this machine is healthy, so that a hung machine\n"
    "is reset after T and a healthy one is not.\n"
    "\n"
    "--timeout T        seconds (90, 90s) or minutes (5m). Up to 255 s the watchdog\n"
    "                   counts seconds; above that whole minutes, rounded up so it\n"
    "                   never fires early; at most 255 minutes.\n"
    "--interval S       seconds between refreshes, below T; by default a third of T,\n"
    "                   at least 1 s.\n"
    "--disable-on-exit  a clean stop writes counter 0, so stopping on purpose does not\n"
    "                   reset the board; a crash or a hang still does.\n"
    "\n";

// The check options follow, from their kinds' rows.

const char kKeepAliveTail[] =
    "--startup-grace G       feed whatever the checks say for G after the start.\n"
    "--shutdown-timeout T2   what the service leaves on the board at shutdown (0).\n"
    "--reset-limit K/W       started after K watchdog resets and restarts by the\n"
    "                        keep-alive within W, it is held: it feeds whatever the\n"
    "                        checks say until they pass for W (3/1h; or off).\n"
    "--log FILE              events to FILE, time-stamped, instead of the console.\n"
    "--log-size SIZE         FILE is moved to FILE.1 before it grows past SIZE (1M).\n"
    "--metrics-file PATH     Prometheus metrics to PATH each round, for the textfile\n"
    "                        folder of windows_exporter.\n"
    "\n"
    "When a check fails (a failure is fed for at most N x (R + G) + D, up to 24 h):\n"
    "--restart-app \"PATH [ARGS]\"  end PATH's processes and their children, then\n"
    "                        start it again (the service: as the user at the console).\n"
    "--repair-command CMD    run CMD as a check command, within --repair-timeout R (60s).\n"
    "--repair-maximum N      attempts per failure, 1 to 10 (1).\n"
    "--repair-after D        failing this long before the first attempt (0).\n"
    "--repair-grace G        fed after an attempt, for the checks to pass (the\n"
    "                        heartbeat age, else 2 x S).\n"
    "--on-failure restart|reset  then restart Windows in order before the board\n"
    "                        would reset (restart, the default), or let it reset.\n"
    "--restart-timeout T3    what the board counts while Windows restarts (10m).\n"
    "\n"
    "It sets the count unit and counter, makes the watchdog active, and rewrites the\n"
    "counter every S seconds until stopped by Ctrl+C, Ctrl+Break, closing the console,\n"
    "system shutdown, or \"Tarrow_WDT_Cli keepalive stop\" from an elevated prompt.\n"
    "Logging off does not stop it. Only one keep-alive runs at a time; a second one\n"
    "exits with status 5.\n"
    "\n"
    "keepalive pause DURATION (at most 24 h; 30m, 2h) makes the running keep-alive\n"
    "feed whatever the checks say until then, with no repair and no restart; a hung\n"
    "Windows is still reset. keepalive resume ends a pause or a hold sooner. Both\n"
    "need an elevated prompt. A pause ends with the keep-alive: a restart forgets it.\n";

// Lists the five actions ParseService accepts. A help flag after run or check is refused by
// ParseCommandLine, so this text is reached with "service --help", "--help service" or a help flag
// after one of the other three actions.
const char kService[] =
    "Usage: Tarrow_WDT_Cli service install <keepalive options>\n"
    "       Tarrow_WDT_Cli service uninstall\n"
    "       Tarrow_WDT_Cli service stop\n"
    "       Tarrow_WDT_Cli service run <keepalive options>\n"
    "       Tarrow_WDT_Cli service check <keepalive options>\n"
    "\n"
    "install    registers the service Tarrow_WDT_KeepAlive (\"Tarrow watchdog keep-alive\":\n"
    "           automatic start, LocalSystem, restarted twice 5 s after a crash) with\n"
    "           the keepalive options given, and starts it. Installing again replaces\n"
    "           the options and restarts it. Files (--heartbeat-file, --log) need full\n"
    "           paths: the service starts in the system folder. So does the program\n"
    "           of each --check-command: the service runs it as LocalSystem.\n"
    "uninstall  stops the service as keepalive stop does, and removes it.\n"
    "stop       stops it as uninstall does and keeps it: status 1 when its last\n"
    "           write was not made, 0 when stopped or not installed (for installers).\n"
    "run        the entry point the service manager starts; not a console command\n"
    "           (exits with status 1 when started from one).\n"
    "check      checks the options as install would, changes nothing: status 0, or\n"
    "           2 with the reason (for installers).\n"
    "\n"
    "install, uninstall and stop need administrator rights (status 1 without them).\n"
    "The service writes its events to the Application event log, source\n"
    "Tarrow_WDT_KeepAlive; at shutdown it leaves --shutdown-timeout on the board.\n"
    "Stop it with sc stop Tarrow_WDT_KeepAlive, net stop, or keepalive stop.\n";

// The items are named in the order DiagnoseItems makes them. The exit status follows failures
// alone, as DiagnoseFailed does: a machine whose items are all OK or WARN, for instance with no
// keep-alive running, still gives 0. In the JSON list the hint of an OK item is null.
const char kDiagnose[] =
    "Usage: Tarrow_WDT_Cli diagnose [--json]\n"
    "\n"
    "Says whether this machine is protected, one line per item, each OK, WARN or\n"
    "FAIL, with a hint below each WARN and FAIL: administrator rights; the\n"
    "port-I/O provider and its driver; the ISA bus lock; the chip at 0x2E (its ID);\n"
    "logical device 8; the watchdog's registers, decoded (a watchdog that the\n"
    "firmware started, a restart that the watchdog caused); the keep-alive, the\n"
    "service and its options, the record folder, the event source and the age of\n"
    "the --metrics-file. It only reads: the time-out status stays as it is.\n"
    "\n"
    "--json prints the same as a list of {\"item\",\"state\",\"detail\",\"hint\"}.\n"
    "Exit status: 0 when no item fails, 1 otherwise.\n";

// The wait of 40 s leaves 30 s beyond the 10 s count for the reset to happen before the test gives
// its verdict. The quoted sentence about the self-test is the wording LastRestart uses in
// diagnose, so the two have to stay alike. Of the two flags, --reset is demanded by ParseSelfTest,
// while --yes is only passed on in the Command.
const char kSelfTest[] =
    "Usage: Tarrow_WDT_Cli selftest --reset [--yes]\n"
    "\n"
    "WARNING: proves on site that the watchdog resets this machine, by RESETTING IT.\n"
    "It records \"self-test\", arms the watchdog for 10 s, feeds it no more, and\n"
    "waits 40 s. On a board whose reset works the machine restarts; the next\n"
    "keep-alive start (or diagnose) says \"the self-test reset the machine as\n"
    "expected\", and the reset history keeps it as kind selftest.\n"
    "\n"
    "If the machine keeps running, it says why (the reset output not wired, or\n"
    "the watchdog not counting), writes counter 0 and exits with status 1.\n"
    "Ctrl+C writes counter 0 too. It asks first on a terminal; --yes does not ask\n"
    "(needed without a terminal: status 2). A running keep-alive: status 5.\n";

}  // namespace

// topic is what TopicOf found, or General when help was asked for without a command. There is no
// default: General, and a topic without a case, leave the switch and get the general text.
std::string HelpText(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::Status: return kStatus;
    case HelpTopic::History: return kHistory;
    case HelpTopic::Set: return kSet;
    case HelpTopic::Trigger: return kTrigger;
    case HelpTopic::Clear: return kClear;
    // CheckOptionsHelp returns a std::string, which is what lets the two character arrays be
    // joined with +; it has to stay between them in any case, as the tail continues its list of
    // options. The tail is typed with its explanations at column 24 to match kOptionColumn, so a
    // change of that constant means spacing the tail anew.
    case HelpTopic::KeepAlive: return kKeepAliveHead + CheckOptionsHelp() + kKeepAliveTail;
    case HelpTopic::Service: return kService;
    case HelpTopic::Diagnose: return kDiagnose;
    case HelpTopic::SelfTest: return kSelfTest;
    case HelpTopic::General: break;
    }
    return kGeneral;
}

std::string VersionText(int libraryMajor, int libraryMinor) {
    // Starts with a std::string so that the + signs join text. The library's numbers come from the
    // caller, which keeps this function free of any call into the library. They are written as
    // plain decimals without padding: 1 and 5 give "1.5", 1 and 10 give "1.10", so the part after
    // the point is a number of its own and not a fraction.
    return std::string("Tarrow_WDT_Cli ") + TARROW_CLI_VERSION_TEXT + "\n" + "Tarrow_WDT.dll " +
           std::to_string(libraryMajor) + "." + std::to_string(libraryMinor) + "\n";
}

}  // namespace cli
