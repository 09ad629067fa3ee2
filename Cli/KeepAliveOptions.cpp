/*
 * Turns the words after a command into a KeepAlivePlan. Collect walks the words once against the
 * option table and stores the values as plain text; the Choose functions then check and convert
 * them, filling in defaults for some options not given. The first failure ends the parsing with
 * its message in `error`, so the order of the steps also decides which of several mistakes the
 * user hears about.
 */
#include "KeepAliveOptions.h"

#include "Duration.h"
#include "QuotedArgument.h"
#include "WholeNumber.h"

namespace cli {

const char kKeepAliveOptionsUsage[] =
    "use --timeout T [--interval S] [--disable-on-exit] [--require-process NAME] "
    "[--heartbeat-file PATH] [--heartbeat-age A] [--check-command CMD] [--check-timeout C] "
    "[--min-free-memory MB] [--startup-grace G] [--shutdown-timeout T2] [--log FILE]";

namespace {

// Once and Repeatable take a value, Flag takes none. Collect refuses a second Once or Flag, while
// the values of a Repeatable gather in the order given.
enum class OptionKind { Once, Repeatable, Flag };

struct OptionSpec {
    const char *name;
    OptionKind kind;
    const char *needs;  // what the value is, for "needs a value" messages
    bool emptyIsMissing;  // else an empty value is refused by the value's own check
};

// A row's position is its index in both arrays of Given. The functions below find rows by name, so
// rows may be reordered freely, but renaming one means changing the lookups that spell the name
// out.
const OptionSpec kOptions[] = {
    {"--timeout", OptionKind::Once, "1 to 255 seconds (\"90\", \"90s\") or up to 255 minutes (\"5m\")", false},
    {"--interval", OptionKind::Once, "whole seconds below the timeout (\"30\", \"30s\")", true},
    {"--disable-on-exit", OptionKind::Flag, "", false},
    {"--require-process", OptionKind::Repeatable, "an image name such as hmi.exe", true},
    {"--heartbeat-file", OptionKind::Repeatable, "the path of a file the application writes", true},
    {"--heartbeat-age", OptionKind::Once, "a duration (\"90\", \"90s\", \"5m\")", false},
    {"--check-command", OptionKind::Repeatable, "a command line in quotes", true},
    {"--check-timeout", OptionKind::Once, "a duration below the timeout (\"10\", \"10s\")", false},
    {"--min-free-memory", OptionKind::Once, "whole megabytes (\"200\")", false},
    {"--startup-grace", OptionKind::Once, "a duration (\"0\", \"90s\", \"5m\")", false},
    {"--shutdown-timeout", OptionKind::Once, "0, or a duration as for --timeout", false},
    {"--log", OptionKind::Once, "the path of a log file", true},
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Both arrays run parallel to kOptions. A Flag sets only its `present` entry, and its list of
// values stays empty.
struct Given {
    bool present[kOptionCount] = {};
    std::vector<std::string> values[kOptionCount];
};

// Needs at least one stored value, since front() on an empty list is undefined: callers test
// Present first, and never ask for the value of a Flag.
const std::string &Value(const Given &given, size_t option) { return given.values[option].front(); }

// Gives kOptionCount for a name not in the table. Present, Value and Values use the result as an
// index without a check, so they may be given only names that the table lists.
size_t IndexOf(const char *name) {
    for (size_t i = 0; i < kOptionCount; ++i)
        if (std::string(kOptions[i].name) == name) return i;
    return kOptionCount;
}

bool Present(const Given &given, const char *name) { return given.present[IndexOf(name)]; }
const std::string &Value(const Given &given, const char *name) { return Value(given, IndexOf(name)); }
const std::vector<std::string> &Values(const Given &given, const char *name) {
    return given.values[IndexOf(name)];
}

// Which option `arg` names, and its value when written "--name=value".
size_t Match(const std::string &arg, bool &inlineValue, std::string &value) {
    for (size_t i = 0; i < kOptionCount; ++i) {
        const std::string name = kOptions[i].name;
        if (arg == name) {
            inlineValue = false;
            return i;
        }
        // The "=" belongs to the comparison, so a longer word that merely starts with an option's
        // name does not match. "--log=a.txt" matches the 5 characters of "--log" plus the "=", and
        // the value starts at position 6: "a.txt". A Flag written with "=" matches nothing and is
        // reported as unknown.
        if (kOptions[i].kind != OptionKind::Flag && arg.compare(0, name.size() + 1, name + "=") == 0) {
            inlineValue = true;
            value = arg.substr(name.size() + 1);
            return i;
        }
    }
    return kOptionCount;
}

// The words before the options, as the user typed them: "keepalive" or
// "service install", so that a message names the command it is about.
std::string CommandWords(const std::vector<std::string> &args, size_t first) {
    std::string words;
    for (size_t i = 0; i < first && i < args.size(); ++i) words += (words.empty() ? "" : " ") + args[i];
    // With `first` at 0 there are no words to join, and the message still needs a command to name.
    return words.empty() ? "keepalive" : words;
}

// On failure `given` may be partly filled, and the caller must not use it.
bool Collect(const std::vector<std::string> &args, size_t first, Given &given, std::string &error) {
    for (size_t i = first; i < args.size(); ++i) {
        bool inlineValue = false;
        std::string value;
        const size_t option = Match(args[i], inlineValue, value);
        if (option == kOptionCount) {
            if (args[i] == "stop") error = "stop takes no options; use keepalive stop on its own";
            else
                error = "unknown option " + Quoted(args[i]) + " for " + CommandWords(args, first) + "; " +
                        kKeepAliveOptionsUsage;
            return false;
        }
        const OptionSpec &rule = kOptions[option];
        if (given.present[option] && rule.kind != OptionKind::Repeatable) {
            error = std::string(rule.name) + " is given twice; give it once";
            return false;
        }
        given.present[option] = true;
        if (rule.kind == OptionKind::Flag) continue;
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = std::string(rule.name) + " needs a value; use " + rule.needs;
                return false;
            }
            // The next word is the value whatever it looks like, even when it starts with dashes.
            // Advancing `i` here keeps the loop from reading that word again as an option.
            value = args[++i];
        }
        // Covers both spellings, "--log=" and "--log" followed by an empty word.
        if (value.empty() && rule.emptyIsMissing) {
            error = std::string(rule.name) + " needs a value; use " + rule.needs;
            return false;
        }
        given.values[option].push_back(value);
    }
    return true;
}

bool ChooseHeartbeatAge(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // The default is set first and stands when the option is absent, even if no heartbeat file is
    // given. An age without a file is refused, because it would have nothing to apply to.
    plan.heartbeatAgeSeconds = plan.effectiveSeconds;
    if (!Present(given, "--heartbeat-age")) return true;
    if (!Present(given, "--heartbeat-file")) {
        error = "--heartbeat-age needs --heartbeat-file; give the file the age applies to";
        return false;
    }
    return ParseNonZeroDuration("--heartbeat-age", Value(given, "--heartbeat-age"),
                                "use a duration such as \"90\", \"90s\" or \"5m\"", plan.heartbeatAgeSeconds,
                                error);
}

// A check that may take as long as the timeout could starve the board of its refresh.
bool ChooseCheckTimeout(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // Without the option a check may take as long as one refresh interval.
    plan.checkTimeoutSeconds = plan.intervalSeconds;
    if (!Present(given, "--check-timeout")) return true;
    if (!Present(given, "--check-command")) {
        error = "--check-timeout needs --check-command; give the command it limits";
        return false;
    }
    const std::string &text = Value(given, "--check-timeout");
    // For a timeout of 90 s this reads "use 1 to 89 seconds, below the timeout of 90 s".
    const std::string accepted = "use 1 to " + std::to_string(plan.requestedSeconds - 1) +
                                 " seconds, below the timeout of " + std::to_string(plan.requestedSeconds) +
                                 " s";
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--check-timeout", text, accepted, seconds, error)) return false;
    // Compared in the wide type before the cast below, so that a huge number cannot wrap round to
    // a small one that would pass. With a timeout of 90 s, 89 is accepted and 90 is refused.
    if (seconds >= plan.requestedSeconds) {
        error = "--check-timeout " + Quoted(text) + " is not below the timeout; " + accepted;
        return false;
    }
    plan.checkTimeoutSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool ChooseMemoryFloor(const Given &given, KeepAlivePlan &plan, std::string &error) {
    if (!Present(given, "--min-free-memory")) return true;
    const std::string &text = Value(given, "--min-free-memory");
    const char accepted[] = "use whole megabytes, at least 1 (\"200\")";
    if (!numbers::ParseDecimal(text, plan.minFreeMemoryMB)) {
        error = "--min-free-memory " + Quoted(text) + " is not a number; " + accepted;
        return false;
    }
    // Zero parses as a number, so it gets a test and a message of its own; leaving the option out
    // is the way to have no floor.
    if (plan.minFreeMemoryMB == 0) {
        error = "--min-free-memory " + Quoted(text) + " is zero; " + accepted;
        return false;
    }
    return true;
}

// Unlike the memory floor, zero is not refused here: it is a grace the user may ask for.
bool ChooseGrace(const Given &given, KeepAlivePlan &plan, std::string &error) {
    if (!Present(given, "--startup-grace")) return true;
    const std::string &text = Value(given, "--startup-grace");
    if (!numbers::ParseDurationSeconds(text, plan.startupGraceSeconds)) {
        error = "--startup-grace " + Quoted(text) + " is not a duration; use \"0\", \"90s\" or \"5m\"";
        return false;
    }
    return true;
}

}  // namespace

// `first` is the index of the first option word in `args`; the words before it serve only to name
// the command in messages.
bool ParseKeepAliveOptions(const std::vector<std::string> &args, size_t first, KeepAlivePlan &plan,
                           std::string &error) {
    Given given;
    if (!Collect(args, first, given, error)) return false;
    if (!Present(given, "--timeout")) {
        error = CommandWords(args, first) + " needs --timeout T; " + kKeepAliveOptionsUsage;
        return false;
    }
    // Filled in a local plan and copied out at the end, so a failed check leaves the caller's plan
    // as it was.
    KeepAlivePlan chosen = {};
    // The count and the interval come first because the later steps build on them: the heartbeat
    // age defaults to effectiveSeconds, the check timeout uses intervalSeconds and
    // requestedSeconds, and the shutdown unit starts as the running unit.
    if (!ChooseCount(Value(given, "--timeout"), chosen, error)) return false;
    // An absent interval is passed as an empty string. Collect has already refused an empty value
    // typed by the user, so here empty can only mean not given.
    if (!ChooseInterval(Present(given, "--interval") ? Value(given, "--interval") : std::string(), chosen,
                        error))
        return false;
    chosen.disableOnExit = Present(given, "--disable-on-exit");
    // A repeatable option that was not given has an empty list, so these three need no Present
    // test.
    chosen.requiredProcesses = Values(given, "--require-process");
    chosen.heartbeatFiles = Values(given, "--heartbeat-file");
    chosen.checkCommands = Values(given, "--check-command");
    if (!ChooseHeartbeatAge(given, chosen, error)) return false;
    if (!ChooseCheckTimeout(given, chosen, error)) return false;
    if (!ChooseMemoryFloor(given, chosen, error)) return false;
    if (!ChooseGrace(given, chosen, error)) return false;
    // Set before the option is looked at, so that a plan without --shutdown-timeout still carries
    // a valid unit, the one used while running.
    chosen.shutdownUnit = chosen.unit;
    if (Present(given, "--shutdown-timeout") &&
        !ChooseShutdownCount(Value(given, "--shutdown-timeout"), chosen, error))
        return false;
    if (Present(given, "--log")) chosen.logFile = Value(given, "--log");
    plan = chosen;
    return true;
}

}  // namespace cli
