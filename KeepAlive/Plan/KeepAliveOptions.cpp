/*
 * Turns the words of a keep-alive command line into a checked KeepAlivePlan, or into one message
 * that says what is wrong and what to write instead. Collect matches the words against the
 * kOptions table and gathers their raw text in Given; then the rules run in table order, read
 * Given and write their part of the plan, with a default where an option is absent. The order
 * matters, since later rules read plan fields that earlier ones set: timeout, interval, check and
 * window time-outs, then repairs. PlanFeedsInTime judges the finished plan as a whole, because
 * options that pass one by one may add up to more than the watchdog counts. The work is done on a
 * local plan, so the caller's plan is unchanged on failure.
 */
#include "KeepAlive/Plan/KeepAliveOptions.h"

#include "ToolBase/Texts/FullPath.h"

#include "Duration.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/FullPath.h"
#include "ToolBase/Texts/QuotedArgument.h"
#include "WholeNumber.h"

namespace cli {

namespace {

// The options, in the order their rules apply: a rule may use what an
// earlier one chose (the interval follows the timeout, the check time-out
// the interval).
enum Option {
    // First, since the interval and the later time budgets are worked out from the seconds this
    // one sets.
    kTimeout,
    kInterval,
    kDisableOnExit,
    kRequireProcess,
    kHeartbeatFile,
    kHeartbeatAge,
    kCheckCommand,
    kCheckTimeout,
    kMinFreeMemory,
    kResponsiveWindow,
    kWindowTimeout,
    kStartupGrace,
    kShutdownTimeout,
    kResetLimit,
    kLog,
    kLogSize,
    kMetricsFile,
    kRestartApp,
    kRepairCommand,
    kRepairTimeout,
    kRepairMaximum,
    // Needs the interval and the check and window time-outs in the plan already, since its rule
    // works out how long a healthy refresh may take.
    kRepairAfter,
    // Last of the repair options: its rule limits the time a failure may be fed in all, which
    // depends on the attempts and waits settled by the rows above.
    kRepairGrace,
    kOnFailure,
    kRestartTimeout,
    // Sizes the arrays in Given and kOptions, and is what Match returns for a word that is no
    // option. It must stay last and is not a valid index.
    kOptionCount
};

// Once is refused when repeated, Repeatable gathers its values in the order given, and Flag takes
// no value, so "--name=value" does not match it.
enum class OptionKind { Once, Repeatable, Flag };

// What the command line held, by option.
struct Given {
    // Set for a flag too, whose list of values stays empty. For the other kinds a set entry has at
    // least one value once Collect has succeeded.
    bool present[kOptionCount] = {};
    std::vector<std::string> values[kOptionCount];

    bool Has(Option option) const { return present[option]; }
    // Needs an option that is present and takes a value: front() on an empty vector is undefined.
    const std::string &Value(Option option) const { return values[option].front(); }
    const std::vector<std::string> &Values(Option option) const { return values[option]; }
};

// Shared by the three options whose durations the board counts (timeout, shutdown, restart), so
// that their messages agree.
const char kTimeoutValues[] = "1 to 255 seconds (\"90\", \"90s\") or up to 255 minutes (\"5m\")";

// The option's duration, above zero; otherwise `error` says what was wrong
// and what is `accepted`.
bool ParseNonZeroDuration(const char *option, const std::string &text, const std::string &accepted,
                          unsigned long long &seconds, std::string &error) {
    if (!numbers::ParseDurationSeconds(text, seconds)) {
        error = std::string(option) + " " + Quoted(text) + " is not a duration; " + accepted;
        return false;
    }
    // Zero reads as a duration but is refused here. `seconds` then already holds 0, so a caller
    // must not use it after a false return.
    if (seconds == 0) {
        error = std::string(option) + " " + Quoted(text) + " is zero; " + accepted;
        return false;
    }
    return true;
}

// The library calls a round makes before its feed: Active and the unit read,
// both put back when another program changed them, and the feed itself. Any
// local program may hold the ISA bus, and each call waits up to a second
// for it before it runs, so waits just under a second each add up. The
// metrics file's reads come after the feed: they delay the next feed only
// when a round outlasts an interval of 1 s, and then by less than the
// second that the strict comparison below keeps spare.
const unsigned kCallsBeforeFeed = 5;
const unsigned kBusWaitSeconds = 1;
// 5 calls of up to 1 s put 5 s into the budget of a round. Even with no checks the interval must
// therefore be more than 5 s below what the watchdog counts.
const unsigned kRoundCallsSeconds = kCallsBeforeFeed * kBusWaitSeconds;

// Meant for a timeout of 2 s or more: 90 gives "use 1 to 89 seconds", while 1 would give "1 to 0".
// ChooseInterval uses another text for that case.
std::string BelowTimeout(unsigned timeout) {
    return "use 1 to " + std::to_string(timeout - 1) + " seconds, below the timeout of " + std::to_string(timeout) +
           " s";
}

// Letters compared without their case, as Windows compares image names and paths.
bool SameIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z by hand, so the result does not depend on the C locale. Bytes outside that
        // range must be equal as they stand.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// A check given twice watches nothing more, and its two metric series would
// be one label set twice, which a scraper refuses.
bool EachOnce(const char *option, const std::vector<std::string> &values, bool ignoreCase, std::string &error) {
    // Compares a value with those before it, so the message quotes the later spelling: "HMI.EXE"
    // after "hmi.exe" is the one reported when case is ignored. An empty list and a single value
    // pass.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (ignoreCase ? SameIgnoringCase(values[i], values[j]) : values[i] == values[j]) {
                error = std::string(option) + " " + Quoted(values[i]) + " is given twice; give each check once";
                return false;
            }
    return true;
}

// Each option's rule: what it puts into the plan, given or not.

bool TimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // Reads the value without asking Has: ParseKeepAliveOptions refuses a missing required option
    // before it runs the rules.
    return ChooseCount(given.Value(kTimeout), plan, error);
}

// An empty text asks ChooseInterval for its default. An empty value that the user typed does not
// get this far, because emptyIsMissing in the row makes Collect refuse it.
bool IntervalRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    return ChooseInterval(given.Has(kInterval) ? given.Value(kInterval) : std::string(), plan, error);
}

bool DisableOnExitRule(const Given &given, KeepAlivePlan &plan, std::string &) {
    plan.disableOnExit = given.Has(kDisableOnExit);
    return true;
}

// A program as the process list names it ("hmi.exe"), or by its full path,
// which a copy elsewhere does not match.
bool ProgramsRule(CheckKindId kind, const std::vector<std::string> &programs, std::string &error) {
    const std::string option = kCheckKinds[kind].option;
    for (const std::string &program : programs) {
        // Collect stops an empty value but not one of blanks alone, so that is refused here. Past
        // this point the program has at least one character, which the size() - 1 below relies on.
        if (program.find_first_not_of(" \t") == std::string::npos) {
            error = option + " needs a value; use " + kCheckKinds[kind].needs;
            return false;
        }
        // A separator or a colon marks a path, which must then be a full one and must not end in a
        // separator: "bin\hmi.exe" and "C:\HMI\" are refused. A bare "hmi.exe" skips the test and
        // counts as an image name.
        const bool folder = program.find_first_of("\\/:") != std::string::npos;
        if (folder && (!IsFullPath(program) || program.find_last_of("\\/") == program.size() - 1)) {
            error = option + " " + Quoted(program) + " is neither an image name nor a program's full path; use " +
                    "\"hmi.exe\" or \"C:\\Program Files\\HMI\\hmi.exe\"";
            return false;
        }
    }
    return EachOnce(option.c_str(), programs, true, error);
}

// The list is stored before it is judged; if it is refused, the whole local plan is dropped with
// it.
bool RequireProcessRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.requiredProcesses = given.Values(kRequireProcess);
    return ProgramsRule(kProcessKind, plan.requiredProcesses, error);
}

// The number of files matters to later rules: each one adds kHeartbeatAnswerMs to the slowest
// round, and having a file changes the default of --repair-grace.
bool HeartbeatFileRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.heartbeatFiles = given.Values(kHeartbeatFile);
    return EachOnce(kCheckKinds[kHeartbeatKind].option, plan.heartbeatFiles, true, error);
}

// The age defaults to what the board counts, so the timeout must be settled first. The default is
// set even without a heartbeat file; RepairGraceRule reads it when there is one.
bool HeartbeatAgeRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.heartbeatAgeSeconds = plan.effectiveSeconds;
    if (!given.Has(kHeartbeatAge)) return true;
    if (!given.Has(kHeartbeatFile)) {
        error = std::string("--heartbeat-age needs ") + kCheckKinds[kHeartbeatKind].option +
                "; give the file the age applies to";
        return false;
    }
    return ParseNonZeroDuration("--heartbeat-age", given.Value(kHeartbeatAge),
                                "use a duration such as \"90\", \"90s\" or \"5m\"", plan.heartbeatAgeSeconds, error);
}

// Commands exactly as written: another spelling may well mean another check.
bool CheckCommandRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.checkCommands = given.Values(kCheckCommand);
    return EachOnce(kCheckKinds[kCommandKind].option, plan.checkCommands, false, error);
}

// Every heartbeat file at its slowest answer.
unsigned long long HeartbeatsMs(const KeepAlivePlan &plan) {
    // Widened before the multiplication, which is thus done in 64 bits even where size_t has 32.
    return plan.heartbeatFiles.size() * static_cast<unsigned long long>(kHeartbeatAnswerMs);
}

// Rounds start an interval apart and feed after their checks and their calls
// before the feed: the longest from one healthy round's refresh to the next.
unsigned long long HealthyRefreshWithinMs(const KeepAlivePlan &plan) {
    // The checks count as running one after another, each to its full time-out: an interval of 30
    // s, two commands of 20 s and one window check of 5 s give 30 + 45 + 5 = 80 s, or 80000 ms,
    // before the heartbeat files are added. The result is final once the rules for the check and
    // window time-outs have run.
    const unsigned long long checks =
        plan.checkCommands.size() * static_cast<unsigned long long>(plan.checkTimeoutSeconds) +
        plan.responsiveWindows.size() * static_cast<unsigned long long>(plan.windowTimeoutSeconds);
    return (plan.intervalSeconds + checks + kRoundCallsSeconds) * 1000ull + HeartbeatsMs(plan);
}

// Unless given, the interval, cut so that every command at its slowest
// still lets the round feed in time (see PlanFeedsInTime); at least 1 s.
// `windowsMs`: what the window checks may take, at the least.
unsigned DefaultCheckTimeout(const KeepAlivePlan &plan, unsigned long long windowsMs) {
    const unsigned long long commands = plan.checkCommands.size();
    // In milliseconds, for the heartbeat files' answers; strictly below the timeout.
    const unsigned long long reservedMs =
        (plan.intervalSeconds + kRoundCallsSeconds) * 1000ull + HeartbeatsMs(plan) + windowsMs;
    // With no commands there is nothing to fit, and the interval is used. With commands but no
    // more than 1 s to spare the answer is 1 s, and PlanFeedsInTime refuses the plan later if that
    // is still too much. Leaving here also keeps the unsigned subtraction below from wrapping
    // round.
    if (commands == 0 || plan.effectiveSeconds * 1000ull <= reservedMs + 1000) return commands ? 1 : plan.intervalSeconds;
    // Shares out what is left among the commands; taking off 1 ms keeps the sum strictly below the
    // timeout. With 90 s counted, an interval of 30 s and five commands, 54999 / 5000 gives 10 s.
    // Without the 1 ms it would be 11 s and the sum exactly 90 s, which PlanFeedsInTime refuses.
    const unsigned long long fits = (plan.effectiveSeconds * 1000ull - reservedMs - 1) / (commands * 1000);
    // Three commands that share 2 s get 0 from the division, so they are given 1 s and the final
    // check of the plan decides.
    if (fits < 1) return 1;
    return fits < plan.intervalSeconds ? static_cast<unsigned>(fits) : plan.intervalSeconds;
}

// What the window checks take at their slowest: their --window-timeout when
// it reads as one, else 1 s each, the least it can be. Their own rule comes
// later and takes what the commands leave.
unsigned long long LeastWindowsMs(const Given &given) {
    unsigned long long seconds = 1;
    // A value that does not parse, or a zero, falls back to 1 s without a message;
    // WindowTimeoutRule reports it in its turn. Two programs give 10000 ms with "5s" and 2000 ms
    // without the option.
    if (given.Has(kWindowTimeout) && (!numbers::ParseDurationSeconds(given.Value(kWindowTimeout), seconds) || !seconds))
        seconds = 1;
    return given.Values(kResponsiveWindow).size() * seconds * 1000ull;
}

// A check that may take as long as the timeout could starve the board of its refresh.
bool CheckTimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // The windows are taken from Given, because ResponsiveWindowRule comes later in the table and
    // the plan does not list them yet.
    plan.checkTimeoutSeconds = DefaultCheckTimeout(plan, LeastWindowsMs(given));
    if (!given.Has(kCheckTimeout)) return true;
    if (!given.Has(kCheckCommand)) {
        error = std::string("--check-timeout needs ") + kCheckKinds[kCommandKind].option +
                "; give the command it limits";
        return false;
    }
    const std::string &text = given.Value(kCheckTimeout);
    const std::string accepted = BelowTimeout(plan.requestedSeconds);
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--check-timeout", text, accepted, seconds, error)) return false;
    // This tests the option on its own; PlanFeedsInTime weighs it later together with the interval
    // and the other checks. The bound also keeps the value small enough for the cast to unsigned.
    if (seconds >= plan.requestedSeconds) {
        error = "--check-timeout " + Quoted(text) + " is not below the timeout; " + accepted;
        return false;
    }
    plan.checkTimeoutSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool MinFreeMemoryRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // 0 stands for an option that was not given, which is why a typed 0 is refused below and not
    // stored as a limit.
    plan.minFreeMemoryMB = 0;
    if (!given.Has(kMinFreeMemory)) return true;
    const std::string &text = given.Value(kMinFreeMemory);
    const char accepted[] = "use whole megabytes, at least 1 (\"200\")";
    const std::string option = kCheckKinds[kMemoryKind].option;
    if (!numbers::ParseDecimal(text, plan.minFreeMemoryMB)) {
        error = option + " " + Quoted(text) + " is not a number; " + accepted;
        return false;
    }
    if (plan.minFreeMemoryMB == 0) {
        error = option + " " + Quoted(text) + " is zero; " + accepted;
        return false;
    }
    return true;
}

// Follows the same rules for names as --require-process, with kWindowKind supplying the words of
// the messages. It must run before WindowTimeoutRule, which divides the remaining time by the
// length of this list.
bool ResponsiveWindowRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.responsiveWindows = given.Values(kResponsiveWindow);
    return ProgramsRule(kWindowKind, plan.responsiveWindows, error);
}

// Unless given, Windows' own hung time, cut so that every window check at
// its slowest, after the commands at theirs, still lets the round feed in
// time (see PlanFeedsInTime), and never above the interval; at least 1 s.
unsigned DefaultWindowTimeout(const KeepAlivePlan &plan) {
    const unsigned long long windows = plan.responsiveWindows.size();
    unsigned limit = kHungWindowSeconds < plan.intervalSeconds ? kHungWindowSeconds : plan.intervalSeconds;
    // Without windows the limit needs no fitting, and the division below would be by zero.
    if (windows == 0) return limit;
    // The commands count at the time-out that CheckTimeoutRule settled, so they take their share
    // first and the windows divide the rest. With 60 s counted, an interval of 20 s, one command
    // of 20 s and one window program, 45 s are reserved and 14999 / 1000 leaves at most 14 s.
    const unsigned long long reservedMs =
        (plan.intervalSeconds + kRoundCallsSeconds + plan.checkCommands.size() * plan.checkTimeoutSeconds) * 1000ull +
        HeartbeatsMs(plan);
    // As in DefaultCheckTimeout, this keeps the subtraction below from wrapping round and leaves a
    // plan that cannot fit to PlanFeedsInTime.
    if (plan.effectiveSeconds * 1000ull <= reservedMs + 1000) return 1;
    const unsigned long long fits = (plan.effectiveSeconds * 1000ull - reservedMs - 1) / (windows * 1000);
    if (fits < limit) limit = static_cast<unsigned>(fits);
    // Three programs that share 2 s get 0 from the division, and 0 must not reach the plan, since
    // it would wait for ever.
    return limit ? limit : 1;
}

// Never 0, which waits for ever; never longer than a round's interval.
bool WindowTimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.windowTimeoutSeconds = DefaultWindowTimeout(plan);
    if (!given.Has(kWindowTimeout)) return true;
    if (!given.Has(kResponsiveWindow)) {
        error = std::string("--window-timeout needs ") + kCheckKinds[kWindowKind].option +
                "; give the program whose windows it limits";
        return false;
    }
    const std::string &text = given.Value(kWindowTimeout);
    // An interval of 1 s leaves a single choice, and the general text would read "use 1 to 1
    // seconds".
    const std::string accepted = plan.intervalSeconds > 1
                                     ? "use 1 to " + std::to_string(plan.intervalSeconds) + " seconds, at most the interval"
                                     : std::string("use 1 s, the interval");
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--window-timeout", text, accepted, seconds, error)) return false;
    // A value equal to the interval passes, unlike --check-timeout, which must be strictly below
    // its bound. Whether the round still feeds in time is judged at the end.
    if (seconds > plan.intervalSeconds) {
        error = "--window-timeout " + Quoted(text) + " is longer than the interval of " +
                std::to_string(plan.intervalSeconds) + " s; " + accepted;
        return false;
    }
    plan.windowTimeoutSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool StartupGraceRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.startupGraceSeconds = 0;
    if (!given.Has(kStartupGrace)) return true;
    const std::string &text = given.Value(kStartupGrace);
    // Zero is a valid answer here, so the parser is called directly and not through
    // ParseNonZeroDuration.
    if (!numbers::ParseDurationSeconds(text, plan.startupGraceSeconds)) {
        error = "--startup-grace " + Quoted(text) + " is not a duration; use \"0\", \"90s\" or \"5m\"";
        return false;
    }
    return true;
}

// "0" leaves counter 0; anything else counts as --timeout does.
bool ShutdownTimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // These three values are the result both without the option and for "0": the unit of --timeout
    // with a counter of 0. For a longer time CountFor fills them in.
    plan.shutdownUnit = plan.unit;
    plan.shutdownCounter = 0;
    plan.shutdownSeconds = 0;
    if (!given.Has(kShutdownTimeout)) return true;
    const std::string &text = given.Value(kShutdownTimeout);
    const std::string accepted = std::string("use 0 to leave the watchdog disabled, or ") + kTimeoutValues;
    unsigned long long seconds = 0;
    if (!numbers::ParseDurationSeconds(text, seconds)) {
        error = "--shutdown-timeout " + Quoted(text) + " is not a duration; " + accepted;
        return false;
    }
    if (seconds == 0) return true;
    if (!CountFor(seconds, plan.shutdownUnit, plan.shutdownCounter, plan.shutdownSeconds)) {
        error = "--shutdown-timeout " + Quoted(text) + " is longer than the watchdog can count (255 minutes); " +
                accepted;
        return false;
    }
    return true;
}

// "K/W": K resets within W; or "off".
bool ResetLimitRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.resetLimitCount = kDefaultResetLimitCount;
    plan.resetLimitSeconds = kDefaultResetLimitSeconds;
    if (!given.Has(kResetLimit)) return true;
    const std::string &text = given.Value(kResetLimit);
    if (text == "off") {
        // A count of 0 stands for "off". A typed "0/1h" is refused below, so the limit is not
        // switched off by a number.
        plan.resetLimitCount = 0;
        return true;
    }
    const std::string accepted = "use K/W, K resets (1 to " + std::to_string(kLargestResetLimitCount) +
                                 ") within W (a duration up to 24 h), such as \"3/1h\", or off";
    // The first slash divides the text: "3/1h" gives the count "3" and the window "1h". A second
    // slash would stay in the window and be left to the duration parser.
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        error = "--reset-limit " + Quoted(text) + " is not K/W; " + accepted;
        return false;
    }
    unsigned long long count = 0, seconds = 0;
    // Text that is no number, a zero and a count above the limit share one message, since the
    // remedy is the same. The upper limit is tested before the count is narrowed to unsigned.
    if (!numbers::ParseDecimal(text.substr(0, slash), count) || count == 0 || count > kLargestResetLimitCount) {
        error = "--reset-limit " + Quoted(text) + ": " + Quoted(text.substr(0, slash)) +
                " is not a count of 1 to " + std::to_string(kLargestResetLimitCount) + "; " + accepted;
        return false;
    }
    const std::string window = text.substr(slash + 1);
    if (!numbers::ParseDurationSeconds(window, seconds) || seconds == 0) {
        error = "--reset-limit " + Quoted(text) + ": " + Quoted(window) + " is not a duration above 0; " + accepted;
        return false;
    }
    if (seconds > kLongestResetLimitSeconds) {
        error = "--reset-limit " + Quoted(text) + ": " + Quoted(window) + " is longer than 24 h; " + accepted;
        return false;
    }
    plan.resetLimitCount = static_cast<unsigned>(count);
    plan.resetLimitSeconds = seconds;
    return true;
}

// An empty path stands for no log. Collect refuses an empty value for this option, so the two
// cases cannot be confused.
bool LogRule(const Given &given, KeepAlivePlan &plan, std::string &) {
    plan.logFile = given.Has(kLog) ? given.Value(kLog) : std::string();
    return true;
}

// Bytes, or kilobytes and megabytes with K or M ("500K", "1M"); at least 1K.
bool LogSizeRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // 1 MiB unless given; it is set even without --log, where there is no file for it to limit.
    plan.logMaxBytes = 1024 * 1024;
    if (!given.Has(kLogSize)) return true;
    if (!given.Has(kLog)) {
        error = "--log-size needs --log; give the log file it limits";
        return false;
    }
    const std::string &text = given.Value(kLogSize);
    const char accepted[] = "use bytes, or K or M after the number (\"500K\", \"1M\"), at least 1K";
    std::string digits = text;
    unsigned long long unit = 1;
    // "500K" becomes the digits "500" and a unit of 1024, so 512000 bytes. The last character is
    // removed when it was a suffix, and a plain number keeps all its digits.
    if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'k')) unit = 1024;
    else if (!digits.empty() && (digits.back() == 'M' || digits.back() == 'm')) unit = 1024 * 1024;
    if (unit != 1) digits.pop_back();
    unsigned long long count = 0;
    // The division tests for overflow before the multiplication is made: count * unit could
    // otherwise wrap round to a small number and be stored as the limit.
    if (!numbers::ParseDecimal(digits, count) || count > (~0ull) / unit) {
        error = "--log-size " + Quoted(text) + " is not a size; " + accepted;
        return false;
    }
    if (count * unit < 1024) {
        error = "--log-size " + Quoted(text) + " is below 1K; " + accepted;
        return false;
    }
    plan.logMaxBytes = count * unit;
    return true;
}

bool MetricsFileRule(const Given &given, KeepAlivePlan &plan, std::string &) {
    plan.metricsFile = given.Has(kMetricsFile) ? given.Value(kMetricsFile) : std::string();
    return true;
}

// A repair with nothing to find the failure it repairs.
bool NeedsCheck(const KeepAlivePlan &plan, const char *option, std::string &error) {
    // Asks the plan and not Given, so the rows of the check options must stand before those of the
    // repairs.
    if (HasHealthChecks(plan)) return true;
    error = std::string(option) + " needs a health check to act on; give " + kCheckKinds[kProcessKind].option +
            ", " + kCheckKinds[kHeartbeatKind].option + " or another check";
    return false;
}

// A repair's own options without a repair to apply them to.
bool NeedsRepair(const Given &given, const char *option, std::string &error) {
    // Asks Given, so the answer does not depend on where the rows of the two repairs stand.
    if (given.Has(kRestartApp) || given.Has(kRepairCommand)) return true;
    error = std::string(option) + " needs --restart-app or --repair-command; give the repair it applies to";
    return false;
}

bool RestartAppRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.restartApp = given.Has(kRestartApp) ? given.Value(kRestartApp) : std::string();
    if (!given.Has(kRestartApp)) return true;
    if (!NeedsCheck(plan, "--restart-app", error)) return false;
    // Collect has refused an empty value already; this catches text in which CommandProgram finds
    // no program to start.
    if (!CommandProgram(plan.restartApp).empty()) return true;
    error = "--restart-app " + Quoted(plan.restartApp) + " names no program; use \"PATH [ARGS]\"";
    return false;
}

bool RepairCommandRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.repairCommand = given.Has(kRepairCommand) ? given.Value(kRepairCommand) : std::string();
    if (!given.Has(kRepairCommand)) return true;
    if (!NeedsCheck(plan, "--repair-command", error)) return false;
    if (!CommandProgram(plan.repairCommand).empty()) return true;
    error = "--repair-command " + Quoted(plan.repairCommand) + " names no program; use a command line in quotes";
    return false;
}

bool RepairTimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.repairTimeoutSeconds = kDefaultRepairTimeoutSeconds;
    if (!given.Has(kRepairTimeout)) return true;
    // Asks for --repair-command itself and does not use NeedsRepair: this limit does not apply to
    // --restart-app, while the attempt count, the wait and the grace apply to either repair.
    if (!given.Has(kRepairCommand)) {
        error = "--repair-timeout needs --repair-command; give the command it limits";
        return false;
    }
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--repair-timeout", given.Value(kRepairTimeout),
                              "use a duration such as \"60\", \"60s\" or \"5m\"", seconds, error))
        return false;
    // Tested before the value is narrowed to unsigned. A single attempt is held to the same 24 h
    // that RepairGraceRule allows for the whole failure.
    if (seconds > kLongestFedFailureLimitSeconds) {
        error = "--repair-timeout " + Quoted(given.Value(kRepairTimeout)) + " is longer than 24 h; use at most \"1440m\"";
        return false;
    }
    plan.repairTimeoutSeconds = static_cast<unsigned>(seconds);
    return true;
}

bool RepairMaximumRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // One attempt unless given. 0 is refused below: a plan without repairs is made by leaving out
    // both repair options.
    plan.repairMaximum = 1;
    if (!given.Has(kRepairMaximum)) return true;
    if (!NeedsRepair(given, "--repair-maximum", error)) return false;
    const std::string &text = given.Value(kRepairMaximum);
    unsigned long long count = 0;
    if (!numbers::ParseDecimal(text, count) || count < 1 || count > kRepairMaximumLimit) {
        error = "--repair-maximum " + Quoted(text) + " is not an attempt count; use 1 to " +
                std::to_string(kRepairMaximumLimit);
        return false;
    }
    plan.repairMaximum = static_cast<unsigned>(count);
    return true;
}

// Nothing feeds a failure before its first repair: that round must still
// come, and refresh, before the board runs out.
bool RepairAfterRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.repairAfterSeconds = 0;
    if (!given.Has(kRepairAfter)) return true;
    if (!NeedsRepair(given, "--repair-after", error)) return false;
    const std::string &text = given.Value(kRepairAfter);
    if (!numbers::ParseDurationSeconds(text, plan.repairAfterSeconds)) {
        error = "--repair-after " + Quoted(text) + " is not a duration; use \"0\", \"30s\" or \"2m\"";
        return false;
    }
    const unsigned long long worstMs = HealthyRefreshWithinMs(plan);
    const unsigned long long timeoutMs = plan.effectiveSeconds * 1000ull;
    // Past this point worstMs is below timeoutMs, without which the unsigned spareMs further down
    // would wrap round.
    if (worstMs >= timeoutMs) return true;  // the plan's own fit says why
    // The wait ends at a round, so it is rounded up to whole intervals: at 30 s, a wait of 30 s is
    // one round and 31 s is two. With 90 s counted and no checks that take time, a healthy refresh
    // needs up to 35 s; one round makes 65 s and passes, two make 95 s and are refused.
    const unsigned long long rounds = (plan.repairAfterSeconds + plan.intervalSeconds - 1) / plan.intervalSeconds;
    if (rounds * plan.intervalSeconds * 1000ull + worstMs < timeoutMs) return true;
    // The 1 ms matches the strict comparison above. In the same example 54999 ms are spare, which
    // holds one whole interval, so the message offers at most 30 s. When less than one interval is
    // spare, it offers 0.
    const unsigned long long spareMs = timeoutMs - worstMs - 1;
    error = "--repair-after " + Quoted(text) + " is longer than the watchdog can bridge: nothing feeds a failure " +
            "before its first repair, and the board runs out " + std::to_string(plan.effectiveSeconds) +
            " s after the last refresh; use at most " +
            std::to_string(spareMs / (plan.intervalSeconds * 1000ull) * plan.intervalSeconds) +
            " s, or lengthen --timeout";
    return false;
}

// The heartbeat's age when there is one: the application shows it works
// again within that; otherwise two rounds.
bool RepairGraceRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // Without heartbeat files an interval of 30 s gives 60 s of grace. With a file the value
    // follows --heartbeat-age, or the timeout when no age is given.
    plan.repairGraceSeconds = plan.heartbeatFiles.empty() ? 2ull * plan.intervalSeconds : plan.heartbeatAgeSeconds;
    if (given.Has(kRepairGrace)) {
        if (!NeedsRepair(given, "--repair-grace", error)) return false;
        if (!ParseNonZeroDuration("--repair-grace", given.Value(kRepairGrace),
                                  "use a duration such as \"60\", \"60s\" or \"5m\"", plan.repairGraceSeconds, error))
            return false;
    }
    // Tested whether or not --repair-grace was given, since the other repair options can pass the
    // limit with the default grace. The message shows the parts of the sum: three attempts of 60 s
    // with 60 s of grace and a wait of 30 s read "3 x (60 s + 60 s of grace) + 30 s before the
    // first".
    const unsigned long long fed = LongestFedFailureSeconds(plan);
    if (fed <= kLongestFedFailureLimitSeconds) return true;
    error = "the repairs could keep a failing machine fed for " + std::to_string(fed) + " s (" +
            std::to_string(plan.repairMaximum) + " x (" + std::to_string(RepairAttemptSeconds(plan)) + " s + " +
            std::to_string(plan.repairGraceSeconds) + " s of grace) + " + std::to_string(plan.repairAfterSeconds) +
            " s before the first), more than 24 h; lower --repair-maximum, --repair-timeout or --repair-grace";
    return false;
}

bool OnFailureRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    plan.restartOnFailure = true;
    if (!given.Has(kOnFailure)) return true;
    const std::string &text = given.Value(kOnFailure);
    // The words must match exactly, in lower case. The plan keeps the choice as one flag: true for
    // a restart, which is also the default, and false for a reset.
    if (text == "restart" || text == "reset") {
        plan.restartOnFailure = text == "restart";
        return true;
    }
    error = "--on-failure " + Quoted(text) + " is not a remedy; use restart or reset";
    return false;
}

// Counted as --timeout is: what the board counts while Windows restarts.
bool RestartTimeoutRule(const Given &given, KeepAlivePlan &plan, std::string &error) {
    // The default goes through the same parsing and counting as a typed value, so the unit,
    // counter and seconds are filled in one place. This happens even when the remedy is a reset.
    std::string text = std::to_string(kDefaultRestartTimeoutSeconds);
    if (given.Has(kRestartTimeout)) {
        // Reads what OnFailureRule decided, so that row must stand before this one. The option is
        // refused only when it was typed.
        if (!plan.restartOnFailure) {
            error = "--restart-timeout needs --on-failure restart; a reset needs no restart timeout";
            return false;
        }
        text = given.Value(kRestartTimeout);
    }
    const std::string accepted = std::string("use ") + kTimeoutValues;
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--restart-timeout", text, accepted, seconds, error)) return false;
    if (!CountFor(seconds, plan.restartUnit, plan.restartCounter, plan.restartSeconds)) {
        error = "--restart-timeout " + Quoted(text) + " is longer than the watchdog can count (255 minutes); " +
                accepted;
        return false;
    }
    return true;
}

using Rule = bool (*)(const Given &, KeepAlivePlan &, std::string &);

// One option as the whole parser sees it: how Collect reads it, how the usage line and the
// messages describe it, and the function that turns it into plan fields. A rule runs even when its
// option is absent, so it must set a default unless the row is marked required.
struct OptionSpec {
    Option option;
    const char *name;
    OptionKind kind;
    bool required;
    const char *placeholder;  // in the usage line: "--timeout T"
    const char *needs;        // what the value is, for "needs a value" messages
    bool emptyIsMissing;      // else an empty value is refused by the rule
    Rule rule;
};

// A check's option, as its kind's row describes it.
constexpr OptionSpec CheckOption(Option option, CheckKindId kind, bool emptyIsMissing, Rule rule) {
    // A check is never required. Its name, placeholder and hint come from kCheckKinds, which the
    // messages in the rules use as well, so the wording cannot drift apart. It is constexpr
    // because kOptions must be known when the static_assert below is evaluated.
    return {option,
            kCheckKinds[kind].option,
            kCheckKinds[kind].repeatable ? OptionKind::Repeatable : OptionKind::Once,
            false,
            kCheckKinds[kind].placeholder,
            kCheckKinds[kind].needs,
            emptyIsMissing,
            rule};
}

// A new option takes a value in Option, a row at the same position here and a rule. The position
// decides when the rule runs, so place it after the rules whose plan fields it reads. It also sets
// the place in the usage line.
constexpr OptionSpec kOptions[kOptionCount] = {
    {kTimeout, "--timeout", OptionKind::Once, true, "T", kTimeoutValues, false, TimeoutRule},
    {kInterval, "--interval", OptionKind::Once, false, "S", "whole seconds below the timeout (\"30\", \"30s\")", true,
     IntervalRule},
    {kDisableOnExit, "--disable-on-exit", OptionKind::Flag, false, "", "", false, DisableOnExitRule},
    CheckOption(kRequireProcess, kProcessKind, true, RequireProcessRule),
    CheckOption(kHeartbeatFile, kHeartbeatKind, true, HeartbeatFileRule),
    {kHeartbeatAge, "--heartbeat-age", OptionKind::Once, false, "A", "a duration (\"90\", \"90s\", \"5m\")", false,
     HeartbeatAgeRule},
    CheckOption(kCheckCommand, kCommandKind, true, CheckCommandRule),
    {kCheckTimeout, "--check-timeout", OptionKind::Once, false, "C", "a duration below the timeout (\"10\", \"10s\")",
     false, CheckTimeoutRule},
    CheckOption(kMinFreeMemory, kMemoryKind, false, MinFreeMemoryRule),
    CheckOption(kResponsiveWindow, kWindowKind, true, ResponsiveWindowRule),
    {kWindowTimeout, "--window-timeout", OptionKind::Once, false, "W", "a duration up to the interval (\"5\", \"5s\")",
     false, WindowTimeoutRule},
    {kStartupGrace, "--startup-grace", OptionKind::Once, false, "G", "a duration (\"0\", \"90s\", \"5m\")", false,
     StartupGraceRule},
    {kShutdownTimeout, "--shutdown-timeout", OptionKind::Once, false, "T2", "0, or a duration as for --timeout", false,
     ShutdownTimeoutRule},
    {kResetLimit, "--reset-limit", OptionKind::Once, false, "K/W", "K/W (\"3/1h\") or off", true, ResetLimitRule},
    {kLog, "--log", OptionKind::Once, false, "FILE", "the path of a log file", true, LogRule},
    {kLogSize, "--log-size", OptionKind::Once, false, "SIZE", "a size such as \"1M\" or \"500K\"", false, LogSizeRule},
    {kMetricsFile, "--metrics-file", OptionKind::Once, false, "PATH", "the path of a .prom file", true,
     MetricsFileRule},
    {kRestartApp, "--restart-app", OptionKind::Once, false, "\"PATH [ARGS]\"",
     "a program's path and its arguments, in quotes", true, RestartAppRule},
    {kRepairCommand, "--repair-command", OptionKind::Once, false, "CMD", "a command line in quotes", true,
     RepairCommandRule},
    {kRepairTimeout, "--repair-timeout", OptionKind::Once, false, "R", "a duration (\"60\", \"60s\", \"5m\")", false,
     RepairTimeoutRule},
    {kRepairMaximum, "--repair-maximum", OptionKind::Once, false, "N", "an attempt count, 1 to 10", false,
     RepairMaximumRule},
    {kRepairAfter, "--repair-after", OptionKind::Once, false, "D", "a duration (\"0\", \"30s\")", false,
     RepairAfterRule},
    {kRepairGrace, "--repair-grace", OptionKind::Once, false, "G", "a duration (\"60\", \"60s\", \"5m\")", false,
     RepairGraceRule},
    {kOnFailure, "--on-failure", OptionKind::Once, false, "restart|reset", "restart or reset", false, OnFailureRule},
    {kRestartTimeout, "--restart-timeout", OptionKind::Once, false, "T3", "a duration as for --timeout", false,
     RestartTimeoutRule},
};

// Compares the rows with their positions at compile time. If a row is left out, the array ends in
// a zero-filled one whose option reads as kTimeout, so that mistake fails the test too.
constexpr bool RowsInOptionOrder() {
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i].option != static_cast<Option>(i)) return false;
    return true;
}
static_assert(RowsInOptionOrder(), "kOptions is indexed by Option: keep the rows in its order");

// Which option `arg` names, and its value when written "--name=value"; kOptionCount for none.
Option Match(const std::string &arg, bool &inlineValue, std::string &value) {
    for (const OptionSpec &row : kOptions) {
        const std::string name = row.name;
        if (arg == name) {
            inlineValue = false;
            return row.option;
        }
        // The "=" must follow the name at once, so "--log-size=1M" does not match "--log".
        // "--log=" gives an empty value that still counts as inline, which keeps Collect from
        // taking the next word instead. A flag written with "=" matches no row and is reported as
        // unknown.
        if (row.kind != OptionKind::Flag && arg.compare(0, name.size() + 1, name + "=") == 0) {
            inlineValue = true;
            value = arg.substr(name.size() + 1);
            return row.option;
        }
    }
    return kOptionCount;
}

// The words before the options, as the user typed them: "keepalive" or
// "service install", so that a message names the command it is about.
std::string CommandWords(const std::vector<std::string> &args, size_t first) {
    // For the words service, install, --timeout, 90 and a `first` of 2 the result is "service
    // install"; a `first` of 0 falls back to "keepalive". The second bound in the loop covers a
    // `first` past the end.
    std::string words;
    for (size_t i = 0; i < first && i < args.size(); ++i) words += (words.empty() ? "" : " ") + args[i];
    return words.empty() ? "keepalive" : words;
}

// Judges the form alone: known names, no unwanted repeats and a value where one is needed. What a
// value means is left to the rules. Given may be half filled after a false return and must then be
// dropped.
bool Collect(const std::vector<std::string> &args, size_t first, Given &given, std::string &error) {
    for (size_t i = first; i < args.size(); ++i) {
        bool inlineValue = false;
        std::string value;
        const Option option = Match(args[i], inlineValue, value);
        if (option == kOptionCount) {
            // "stop", "pause" and "resume" are commands of their own, so the message shows how to
            // use them and does not list the options. Of these, "pause" alone gets the hint about
            // a duration.
            if (args[i] == "stop") error = "stop takes no options; use keepalive stop on its own";
            else if (args[i] == "pause" || args[i] == "resume")
                error = args[i] + " takes no keep-alive options; use keepalive " + args[i] +
                        (args[i] == "pause" ? " DURATION [--reason TEXT]" : "") + " on its own";
            else
                error = "unknown option " + Quoted(args[i]) + " for " + CommandWords(args, first) + "; " +
                        KeepAliveOptionsUsage();
            return false;
        }
        const OptionSpec &row = kOptions[option];
        // Tested before the value is read, so a repeat is refused even when it brings the same
        // value.
        if (given.Has(option) && row.kind != OptionKind::Repeatable) {
            error = std::string(row.name) + " is given twice; give it once";
            return false;
        }
        given.present[option] = true;
        // A flag takes no value, so the word after it is matched as the next option.
        if (row.kind == OptionKind::Flag) continue;
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = std::string(row.name) + " needs a value; use " + row.needs;
                return false;
            }
            // Takes the next word whatever it looks like, and moving `i` on keeps that word from
            // being matched as an option: "--interval --log" gives the interval the text "--log",
            // which its rule then judges.
            value = args[++i];
        }
        // Rows without emptyIsMissing pass the empty text on to their rule, whose message quotes
        // it as a bad value.
        if (value.empty() && row.emptyIsMissing) {
            error = std::string(row.name) + " needs a value; use " + row.needs;
            return false;
        }
        given.values[option].push_back(value);
    }
    return true;
}

// The empty placeholder of a flag leaves the name alone, with no blank after it.
std::string OptionWithValue(const OptionSpec &row) {
    return *row.placeholder ? std::string(row.name) + " " + row.placeholder : std::string(row.name);
}

// Rounds start an interval apart and feed after their checks and their calls
// before the feed, so two writes of the counter can be the interval plus
// every check at its slowest plus every such call at its longest wait apart.
// That must stay below what the watchdog counts, or a healthy machine resets.
bool PlanFeedsInTime(const KeepAlivePlan &plan, std::string &error) {
    const unsigned long long commands = plan.checkCommands.size();
    const unsigned long long windows = plan.responsiveWindows.size();
    const unsigned long long heartbeatsMs = HeartbeatsMs(plan);
    const unsigned long long worstMs = HealthyRefreshWithinMs(plan);
    // Strictly below, because a refresh due at the very moment the count ends is too late. With 90
    // s counted, an interval of 30 s and two commands of 27 s make 30 + 54 + 5 = 89 s and fit; an
    // interval of 85 s without checks makes 90 s and does not.
    if (worstMs < plan.effectiveSeconds * 1000ull) return true;
    // From here on the message is built. It lists the interval, the kinds of check in use and the
    // library calls, so the user can see which part of the sum to shorten.
    std::string sum = "the interval of " + std::to_string(plan.intervalSeconds) + " s";
    if (commands)
        sum += " + " + std::to_string(commands) + (commands == 1 ? " check command" : " check commands") + " of up to " +
               std::to_string(plan.checkTimeoutSeconds) + " s";
    if (windows)
        sum += " + " + std::to_string(windows) + (windows == 1 ? " window check" : " window checks") + " of up to " +
               std::to_string(plan.windowTimeoutSeconds) + " s";
    if (heartbeatsMs)
        sum += " + " + std::to_string(plan.heartbeatFiles.size()) +
               (plan.heartbeatFiles.size() == 1 ? " heartbeat file" : " heartbeat files") + " of up to " +
               TenthsText(kHeartbeatAnswerMs);
    sum += " + " + std::to_string(kRoundCallsSeconds) + " s for the round's " + std::to_string(kCallsBeforeFeed) +
           " library calls before its feed, each of which may wait up to " + std::to_string(kBusWaitSeconds) +
           " s for the ISA bus";
    // Names the options that would help: "--interval" alone, "--interval or --check-timeout",
    // "--interval or --window-timeout", or with both kinds "--interval, --check-timeout or
    // --window-timeout".
    std::string shorter = "--interval";
    if (commands) shorter += windows ? ", --check-timeout" : " or --check-timeout";
    if (windows) shorter += " or --window-timeout";
    error = "a healthy round could refresh the watchdog " + TenthsText(worstMs) + " after the last refresh (" +
            sum + "), not within its timeout of " + std::to_string(plan.effectiveSeconds) +
            " s; shorten " + shorter + ", or lengthen --timeout";
    return false;
}

}  // namespace

// Starts with "use --timeout T [--interval S] [--disable-on-exit]" and goes on in table order; the
// brackets mark what may be left out. It is built from the table, so a new row appears here by
// itself.
std::string KeepAliveOptionsUsage() {
    std::string usage = "use";
    for (const OptionSpec &row : kOptions)
        usage += row.required ? " " + OptionWithValue(row) : " [" + OptionWithValue(row) + "]";
    return usage;
}

// `first` is the index of the first option word; the words before it serve to name the command in
// messages.
bool ParseKeepAliveOptions(const std::vector<std::string> &args, size_t first, KeepAlivePlan &plan,
                           std::string &error) {
    Given given;
    if (!Collect(args, first, given, error)) return false;
    for (const OptionSpec &row : kOptions) {
        if (row.required && !given.Has(row.option)) {
            error = CommandWords(args, first) + " needs " + OptionWithValue(row) + "; " + KeepAliveOptionsUsage();
            return false;
        }
    }
    // Starts out zeroed and is filled rule by rule. The first rule that fails ends the work, so
    // `error` describes one problem at a time.
    KeepAlivePlan chosen = {};
    for (const OptionSpec &row : kOptions)
        if (!row.rule(given, chosen, error)) return false;
    // Stands after the loop because it needs the final interval, time-outs and lists of checks.
    if (!PlanFeedsInTime(chosen, error)) return false;
    plan = chosen;
    return true;
}

// Sets two lengths that have different uses: requestedSeconds is what was typed, and the interval
// and --check-timeout are compared with it; effectiveSeconds is what CountFor says the board
// counts, and the time budgets are worked out from it.
bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error) {
    const std::string accepted = std::string("use ") + kTimeoutValues;
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--timeout", timeoutText, accepted, seconds, error)) return false;
    if (!CountFor(seconds, plan.unit, plan.counter, plan.effectiveSeconds)) {
        error = "--timeout " + Quoted(timeoutText) + " is longer than the watchdog can count (255 minutes); " +
                accepted;
        return false;
    }
    plan.requestedSeconds = static_cast<unsigned>(seconds);
    return true;
}

// Needs plan.requestedSeconds, so ChooseCount must have succeeded first. An empty text asks for
// the default interval.
bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error) {
    const unsigned timeout = plan.requestedSeconds;
    const std::string accepted = timeout > 1 ? BelowTimeout(timeout)
                                             : std::string("use a timeout of at least 2 s, so that a refresh fits before it");
    if (intervalText.empty()) {
        // A third in whole seconds: 90 gives 30, while 2 gives 0 and is raised to 1. A timeout of
        // 1 s also ends at 1, which is not below it, so it is refused; no interval would fit.
        const unsigned third = timeout / 3;
        plan.intervalSeconds = third > 0 ? third : 1;
        if (plan.intervalSeconds >= timeout) {
            error = "--timeout of " + std::to_string(timeout) + " s leaves no time between refreshes; " + accepted;
            return false;
        }
        return true;
    }
    unsigned long long seconds = 0;
    if (!ParseNonZeroDuration("--interval", intervalText, accepted, seconds, error)) return false;
    // An interval equal to the timeout is refused as well. The further room needed for checks and
    // library calls is left to PlanFeedsInTime, and the bound keeps the cast below exact.
    if (seconds >= timeout) {
        error = "--interval " + Quoted(intervalText) + " is not below the timeout; " + accepted;
        return false;
    }
    plan.intervalSeconds = static_cast<unsigned>(seconds);
    return true;
}

}  // namespace cli
