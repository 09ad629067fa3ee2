/*
 * Turns the argument list into a ParseResult, which holds either a filled Command or one error
 * line. ParseCommandLine settles help, --version and the agent command first, then looks up the
 * first word with TopicOf and hands the whole list to the parser for that topic. A parser starts
 * from a default Command, sets the fields its kind needs and returns at the first argument it
 * cannot accept. No state is kept between calls. The keep-alive options are left to
 * ParseKeepAliveOptions, called with the index where they begin.
 */
#include "Cli/CommandLine/CommandLine.h"

#include <stddef.h>

#include "CounterRange.h"
#include "Duration.h"
#include "KeepAlive/Agent/AgentMessages.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "KeepAlive/ServiceTexts/ServiceCommandLine.h"
#include "ToolBase/Texts/QuotedArgument.h"
#include "WholeNumber.h"

namespace cli {

namespace {

// Appended to error texts after a semicolon, hence the wording. A new command needs its word here,
// a branch in TopicOf and a case in the switch of ParseCommandLine.
const char kCommands[] =
    "use status, set, trigger, clear, keepalive, service, history, diagnose, selftest, --version or --help";
// The 255 is plain text, while ParseSet tests against terms::kMaxCounter: change the two together.
const char kCounterAccepted[] = "use 0 to 255, or disable (0)";

// The bare word help is not among these, since it counts only as the first word: "status help" is
// refused as an unexpected argument, while "status -h" gives help.
bool IsHelpFlag(const std::string &arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// Serves both "--help NAME" and the choice of parser. The match is exact and case-sensitive. On
// false, topic keeps the value it had, which is General for both callers.
bool TopicOf(const std::string &name, HelpTopic &topic) {
    if (name == "status") topic = HelpTopic::Status;
    else if (name == "history") topic = HelpTopic::History;
    else if (name == "set") topic = HelpTopic::Set;
    else if (name == "trigger") topic = HelpTopic::Trigger;
    else if (name == "clear") topic = HelpTopic::Clear;
    else if (name == "keepalive") topic = HelpTopic::KeepAlive;
    else if (name == "service") topic = HelpTopic::Service;
    else if (name == "diagnose") topic = HelpTopic::Diagnose;
    else if (name == "selftest") topic = HelpTopic::SelfTest;
    else return false;
    return true;
}

// Leaves ok false and command at its defaults. The default kind is Help, so a caller has to look
// at ok before it acts on command.
ParseResult Fail(const std::string &error) {
    ParseResult result;
    result.error = error;
    return result;
}

ParseResult Succeed(const Command &command) {
    ParseResult result;
    result.ok = true;
    result.command = command;
    return result;
}

// The text in after is the part already accepted, so the message shows where parsing stopped: "set
// mode minute now" reports now after "set mode minute".
ParseResult Unexpected(const std::string &arg, const std::string &after, const std::string &usage) {
    return Fail("unexpected argument " + Quoted(arg) + " after " + after + "; usage: " + usage);
}

// Decimal counter with an optional minus sign, so that "-1" is reported as
// out of range rather than as garbage. Long numbers saturate.
bool ParseCounter(const std::string &text, long long &value) {
    // The sign is taken off first because ParseDecimal fills an unsigned magnitude: "-1" becomes
    // magnitude 1 and then value -1, which the range test in ParseSet refuses. On false, value is
    // left unwritten.
    const bool negative = !text.empty() && text[0] == '-';
    unsigned long long magnitude = 0;
    if (!numbers::ParseDecimal(text.substr(negative ? 1 : 0), magnitude)) return false;
    const long long amount = static_cast<long long>(magnitude);
    value = negative ? -amount : amount;
    return true;
}

ParseResult ParseHelp(const std::vector<std::string> &args) {
    Command command;
    command.kind = CommandKind::Help;
    // With no second word, helpTopic keeps its default, General. An unknown topic is reported
    // before a surplus third word.
    if (args.size() >= 2 && !TopicOf(args[1], command.helpTopic))
        return Fail("no help for " + Quoted(args[1]) + "; " + kCommands);
    if (args.size() > 2) return Unexpected(args[2], args[0] + " " + args[1], "--help [command]");
    return Succeed(command);
}

ParseResult ParseStatus(const std::vector<std::string> &args) {
    Command command;
    command.kind = CommandKind::Status;
    for (size_t i = 1; i < args.size(); ++i) {
        // Worked out again for each argument, so the two formats exclude each other and neither
        // may be repeated: in "status --json --json" the second one finds chosen true and falls to
        // the error.
        const bool chosen = command.json || command.prometheus;
        if (args[i] == "--json" && !chosen) command.json = true;
        else if (args[i] == "--prometheus" && !chosen) command.prometheus = true;
        else return Unexpected(args[i], "status", "status [--json | --prometheus]");
    }
    return Succeed(command);
}

ParseResult ParseHistory(const std::vector<std::string> &args) {
    Command command;
    command.kind = CommandKind::History;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json" && !command.json) command.json = true;
        else return Unexpected(args[i], "history", "history [--json]");
    }
    return Succeed(command);
}

ParseResult ParseDiagnose(const std::vector<std::string> &args) {
    Command command;
    command.kind = CommandKind::Diagnose;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json" && !command.json) command.json = true;
        else return Unexpected(args[i], "diagnose", "diagnose [--json]");
    }
    return Succeed(command);
}

// --reset is required: the command's one test resets the machine, and says so where it is typed.
ParseResult ParseSelfTest(const std::vector<std::string> &args) {
    const char usage[] = "selftest --reset [--yes]";
    Command command;
    command.kind = CommandKind::SelfTest;
    // Kept local and not in Command: a successful result of kind SelfTest already means that
    // --reset was given.
    bool reset = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--reset" && !reset) reset = true;
        else if (args[i] == "--yes" && !command.yes) command.yes = true;
        else return Unexpected(args[i], "selftest", usage);
    }
    // Tested after the loop because the two flags may come in either order, and so that a mistyped
    // flag is named before the missing one: "selftest --yes" ends here, "selftest --rset" inside
    // the loop.
    if (!reset) return Fail(std::string("selftest needs --reset, the test it runs: it resets this machine; usage: ") + usage);
    return Succeed(command);
}

// The first word after set decides the kind and the next one the value; both are checked before a
// surplus word is. The three settings share command.value, whose meaning therefore depends on
// kind: on or off, the unit, or a number of units.
ParseResult ParseSet(const std::vector<std::string> &args) {
    const char usage[] = "set active on|off, set mode second|minute, set counter 0-255|disable";
    if (args.size() < 2) return Fail(std::string("set needs a setting and a value; use ") + usage);
    const std::string &what = args[1];
    Command command;
    if (what == "active") {
        if (args.size() < 3) return Fail("set active needs a value; use on or off");
        command.kind = CommandKind::SetActive;
        if (args[2] == "on") command.value = 1;
        else if (args[2] == "off") command.value = 0;
        else return Fail("active value " + Quoted(args[2]) + " is not accepted; use on or off");
    } else if (what == "mode") {
        if (args.size() < 3) return Fail("set mode needs a value; use second or minute");
        command.kind = CommandKind::SetMode;
        if (args[2] == "second") command.value = 0;
        else if (args[2] == "minute") command.value = 1;
        else return Fail("mode value " + Quoted(args[2]) + " is not accepted; use second or minute");
    } else if (what == "counter") {
        if (args.size() < 3) return Fail(std::string("set counter needs a value; ") + kCounterAccepted);
        command.kind = CommandKind::SetCounter;
        long long value = 0;
        // The order of these tests gives each bad input its own message: "abc" fails in
        // ParseCounter, while "256" and "-1" parse and are then refused by the range. The range
        // test relies on ParseCounter having just filled value.
        if (args[2] == "disable") value = 0;
        else if (!ParseCounter(args[2], value))
            return Fail("counter " + Quoted(args[2]) + " is not a number; " + kCounterAccepted);
        else if (value < 0 || value > terms::kMaxCounter)
            return Fail("counter " + args[2] + " is out of range; " + kCounterAccepted);
        // The range test has bounded value, so narrowing it to int loses nothing; disable arrives
        // here as 0.
        command.value = static_cast<int>(value);
    } else {
        return Fail("unknown setting " + Quoted(what) + " for set; use active, mode or counter");
    }
    if (args.size() > 3) return Unexpected(args[3], "set " + what + " " + args[2], usage);
    return Succeed(command);
}

// args[0] supplies the command's name for the message, so trigger and clear can share this parser.
ParseResult ParseNoArguments(const std::vector<std::string> &args, CommandKind kind) {
    if (args.size() > 1) return Unexpected(args[1], args[0], args[0] + " (no arguments)");
    Command command;
    command.kind = kind;
    return Succeed(command);
}

const char kPauseUsage[] = "keepalive pause DURATION [--reason TEXT]";

// "keepalive pause DURATION [--reason TEXT]": up to 24 h, with one line of
// reason; the running keep-alive checks both again.
ParseResult ParsePause(const std::vector<std::string> &args) {
    Command command;
    command.kind = CommandKind::KeepAliveMaintenance;
    command.maintenance.kind = MaintenanceKind::Pause;
    const std::string accepted = "use a duration up to 24 h, such as \"30m\" or \"2h\"";
    if (args.size() < 3) return Fail(std::string("keepalive pause needs a duration; ") + accepted);
    const std::string &text = args[2];
    // The seconds go straight into the request. Text that is no duration and a duration of a
    // refused length get different messages; PauseLengthRefusal returns an empty string when it
    // has no objection.
    if (!numbers::ParseDurationSeconds(text, command.maintenance.seconds))
        return Fail("pause " + Quoted(text) + " is not a duration; " + accepted);
    const std::string length = PauseLengthRefusal(command.maintenance.seconds);
    if (!length.empty()) return Fail("pause " + Quoted(text) + ": " + length + "; " + accepted);
    bool reasonGiven = false;
    // Words 0 to 2 are keepalive, pause and the duration, so the options start at 3.
    for (size_t i = 3; i < args.size(); ++i) {
        std::string reason;
        if (args[i] == "--reason") {
            if (i + 1 >= args.size()) return Fail("--reason needs a value; use one line of text");
            // The extra increment steps over the value, which is taken whatever it looks like:
            // "--reason --reason=x" gives the text "--reason=x". A help flag never arrives here,
            // because ParseCommandLine has answered it already.
            reason = args[++i];
        } else if (args[i].compare(0, 9, "--reason=") == 0) {
            // 9 is the length of "--reason=". Nothing after the sign gives an empty reason, which
            // PauseReasonRefusal judges like any other.
            reason = args[i].substr(9);
        } else {
            return Unexpected(args[i], "keepalive pause " + text, kPauseUsage);
        }
        // Covers both spellings: without it, "--reason a --reason=b" would keep b and drop a
        // silently.
        if (reasonGiven) return Fail("--reason is given twice; give it once");
        reasonGiven = true;
        const std::string refusal = PauseReasonRefusal(reason);
        if (!refusal.empty()) return Fail("--reason " + Quoted(reason) + ": " + refusal);
        command.maintenance.reason = reason;
    }
    return Succeed(command);
}

// The words stop, pause and resume count only right after keepalive. They are tried before the
// option parser, which gets everything else from index 1 on, even when nothing is there.
ParseResult ParseKeepAlive(const std::vector<std::string> &args) {
    Command command;
    if (args.size() >= 2 && args[1] == "stop") {
        if (args.size() > 2) return Unexpected(args[2], "keepalive stop", "keepalive stop");
        command.kind = CommandKind::KeepAliveStop;
        return Succeed(command);
    }
    if (args.size() >= 2 && args[1] == "pause") return ParsePause(args);
    if (args.size() >= 2 && args[1] == "resume") {
        if (args.size() > 2) return Unexpected(args[2], "keepalive resume", "keepalive resume");
        command.kind = CommandKind::KeepAliveMaintenance;
        command.maintenance.kind = MaintenanceKind::Resume;
        return Succeed(command);
    }
    command.kind = CommandKind::KeepAlive;
    std::string error;
    if (!ParseKeepAliveOptions(args, 1, command.keepAlive, error)) return Fail(error);
    return Succeed(command);
}

// uninstall and stop accept nothing further. install, run and check share the two checks at the
// end, so options that pass check are held to the same rules by the other two.
ParseResult ParseService(const std::vector<std::string> &args) {
    const char usage[] =
        "service install <keepalive options>, service uninstall, service stop, service run <keepalive options>, "
        "or service check <keepalive options>";
    if (args.size() < 2) return Fail(std::string("service needs an action; use ") + usage);
    Command command;
    const std::string &action = args[1];
    if (action == "uninstall" || action == "stop") {
        const std::string whole = "service " + action;
        if (args.size() > 2) return Unexpected(args[2], whole, whole);
        command.kind = action == "stop" ? CommandKind::ServiceStop : CommandKind::ServiceUninstall;
        return Succeed(command);
    }
    if (action == "install") command.kind = CommandKind::ServiceInstall;
    else if (action == "run") command.kind = CommandKind::ServiceRun;
    else if (action == "check") command.kind = CommandKind::ServiceCheck;
    else return Fail("unknown action " + Quoted(action) + " for service; use " + usage);
    std::string error;
    if (!ParseKeepAliveOptions(args, 2, command.keepAlive, error)) return Fail(error);
    // Works on the filled plan, so it has to follow the option parser.
    if (!CheckServicePaths(command.keepAlive, error)) return Fail(error);
    // Keeps the raw words after the action beside the parsed plan. args has at least two entries
    // here, so begin() + 2 is at most end(), and no options give an empty list.
    command.serviceOptions.assign(args.begin() + 2, args.end());
    return Succeed(command);
}

// The service starts it with its pipe's token; nothing else is accepted.
ParseResult ParseSessionAgent(const std::vector<std::string> &args) {
    const std::string usage = std::string(kAgentCommand) + " TOKEN (the service starts it)";
    // A wrong number of words and a token that IsAgentToken refuses get the same message, which
    // does not repeat the token.
    if (args.size() != 2 || !IsAgentToken(args[1]))
        return Fail(std::string(kAgentCommand) + " is the service's own; usage: " + usage);
    Command command;
    command.kind = CommandKind::SessionAgent;
    command.agentToken = args[1];
    return Succeed(command);
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string> &args) {
    if (args.empty()) return Fail(std::string("no command given; ") + kCommands);

    const std::string &name = args[0];
    // Has to come before TopicOf, which knows neither the help flags nor the word help.
    if (IsHelpFlag(name) || name == "help") return ParseHelp(args);
    if (name == "--version") {
        if (args.size() > 1) return Unexpected(args[1], "--version", "--version");
        Command command;
        command.kind = CommandKind::Version;
        return Succeed(command);
    }

    // Stands before the scan for help flags, so a --help after this command is judged as a token
    // and not answered with help.
    if (name == kAgentCommand) return ParseSessionAgent(args);

    // Does two jobs: it is the answer if a help flag turns up, and otherwise its topic picks the
    // parser.
    Command help;
    help.kind = CommandKind::Help;
    if (!TopicOf(name, help.helpTopic)) return Fail("unknown command " + Quoted(name) + "; " + kCommands);
    // "<command> ... --help" asks for that command's help, whatever else is
    // there; but what an installer or the service manager runs takes none: a
    // --help among those options would pass the check, then start a service
    // that only prints help.
    const bool forMachines = name == "service" && args.size() >= 2 && (args[1] == "check" || args[1] == "run");
    for (size_t i = 1; i < args.size(); ++i) {
        if (!IsHelpFlag(args[i])) continue;
        if (forMachines && i >= 2)
            return Fail(Quoted(args[i]) + " is not a keep-alive option; service " + args[1] +
                        " takes only those (for help use service --help)");
        // The first help flag ends the scan before a parser has run, so "set counter 999 --help"
        // gives the help for set and not the range error.
        return Succeed(help);
    }

    switch (help.helpTopic) {
    case HelpTopic::Status: return ParseStatus(args);
    case HelpTopic::History: return ParseHistory(args);
    case HelpTopic::Set: return ParseSet(args);
    case HelpTopic::Trigger: return ParseNoArguments(args, CommandKind::Trigger);
    case HelpTopic::Clear: return ParseNoArguments(args, CommandKind::Clear);
    case HelpTopic::KeepAlive: return ParseKeepAlive(args);
    case HelpTopic::Service: return ParseService(args);
    case HelpTopic::Diagnose: return ParseDiagnose(args);
    case HelpTopic::SelfTest: return ParseSelfTest(args);
    case HelpTopic::General: break;
    }
    // TopicOf succeeds only with one of the nine named topics, so General is not expected here;
    // the return gives that path a result all the same.
    return Fail(std::string("unknown command; ") + kCommands);
}

}  // namespace cli
