// The tool's whole command line from fuzz input: arguments separated by NUL
// bytes, as argv holds them (so an argument may contain spaces, newlines or
// any other byte). Checks what ParseCommandLine promises, not just that it
// survives.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "Cli/CommandLine/CommandLine.h"
#include "CounterRange.h"
#include "FuzzCheck.h"
#include "PlanCheck.h"

namespace {

// Every NUL starts a new argument, so empty ones are kept: "set" followed by two NULs gives "set"
// and two empty arguments. Empty input gives no arguments at all, not a single empty one.
std::vector<std::string> Arguments(const uint8_t *data, size_t size) {
    std::vector<std::string> args;
    if (size == 0) return args;
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    return args;
}

bool IsHelpFlag(const std::string &arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// Matches the whole name, case included. `topic` is written only on a match, so the caller's
// initial value survives otherwise.
bool IsCommandName(const std::string &name, cli::HelpTopic &topic) {
    const struct {
        const char *name;
        cli::HelpTopic topic;
    } commands[] = {
        {"status", cli::HelpTopic::Status},   {"set", cli::HelpTopic::Set},
        {"trigger", cli::HelpTopic::Trigger}, {"clear", cli::HelpTopic::Clear},
        {"keepalive", cli::HelpTopic::KeepAlive}, {"diagnose", cli::HelpTopic::Diagnose},
        {"selftest", cli::HelpTopic::SelfTest},
    };
    for (const auto &command : commands) {
        if (name == command.name) {
            topic = command.topic;
            return true;
        }
    }
    return false;
}

// Rules for a command the parser accepted: the json and yes flags appear only with the kinds that
// take them, and a value lies in the range of its kind. Kinds without a case here have only their
// flags checked.
void CheckAccepted(const cli::Command &command) {
    using cli::CommandKind;
    FUZZ_CHECK(!command.json || command.kind == CommandKind::Status || command.kind == CommandKind::History ||
               command.kind == CommandKind::Diagnose);
    FUZZ_CHECK(!command.yes || command.kind == CommandKind::SelfTest);
    switch (command.kind) {
    case CommandKind::SetActive:
    case CommandKind::SetMode: FUZZ_CHECK(command.value == 0 || command.value == 1); break;
    case CommandKind::SetCounter:
        FUZZ_CHECK(command.value >= 0 && command.value <= static_cast<int>(terms::kMaxCounter));
        break;
    case CommandKind::KeepAlive: CheckAcceptedOptions(command.keepAlive); break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<std::string> args = Arguments(data, size);
    const cli::ParseResult result = cli::ParseCommandLine(args);

    if (result.ok) {
        FUZZ_CHECK(result.error.empty());
        CheckAccepted(result.command);
    } else {
        // One line saying what was wrong.
        FUZZ_CHECK(!result.error.empty());
        // Arguments may hold line breaks, so this fails if the parser copies one unchanged into
        // its message.
        FUZZ_CHECK(result.error.find_first_of("\r\n") == std::string::npos);
    }

    // "<command> ... --help" asks for that command's help, whatever else is there.
    cli::HelpTopic topic = cli::HelpTopic::General;
    // Only a command name in first place brings this rule into play; a line that begins with a
    // help flag is not checked here.
    if (!args.empty() && IsCommandName(args[0], topic)) {
        for (size_t i = 1; i < args.size(); ++i) {
            if (!IsHelpFlag(args[i])) continue;
            // Holds even when the other arguments are nonsense: "set", "xyz", "--help" must be
            // accepted as a request for help on "set".
            FUZZ_CHECK(result.ok);
            FUZZ_CHECK(result.command.kind == cli::CommandKind::Help);
            FUZZ_CHECK(result.command.helpTopic == topic);
            // There is one result for the whole line, so a second help flag would only repeat the
            // same checks.
            break;
        }
    }
    return 0;
}
