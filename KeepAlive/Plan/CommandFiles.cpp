#include "KeepAlive/Plan/CommandFiles.h"

#include <ctype.h>
#include <stddef.h>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Plan/RecoveryPlan.h"
#include "ToolBase/Texts/FullPath.h"

namespace cli {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsAlnum(char c) { return isalnum(static_cast<unsigned char>(c)) != 0; }

std::string Lower(std::string text) {
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// A drive-letter path begins at `at`: "C:\" or "C:/".
bool DriveAt(const std::string &text, size_t at) {
    return at + 2 < text.size() && isalpha(static_cast<unsigned char>(text[at])) && text[at + 1] == ':' &&
           (text[at + 2] == '\\' || text[at + 2] == '/');
}

// A share path begins at `at`: "\\server\...", not a device path ("\\?\", "\\.\"),
// whose drive-letter path inside is found on its own.
bool ShareAt(const std::string &text, size_t at) {
    return at + 2 < text.size() && text[at] == '\\' && text[at + 1] == '\\' && text[at + 2] != '?' &&
           text[at + 2] != '.' && text[at + 2] != '\\';
}

// The file name of a program path, lower case, ".exe" added when it has no extension.
std::string ImageOf(const std::string &program) {
    const size_t slash = program.find_last_of("\\/");
    std::string name = Lower(slash == std::string::npos ? program : program.substr(slash + 1));
    if (name.find('.') == std::string::npos) name += ".exe";
    return name;
}

// The first blank-separated word of cmd's command text.
std::string FirstWord(const std::string &text) {
    const size_t begin = text.find_first_not_of(" \t@");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_first_of(" \t", begin) - begin);
}

// cmd's own commands: nothing to find. "start" and "call" are not among
// them here, since they run what a search finds.
bool IsCmdBuiltin(const std::string &word) {
    static const char *const kBuiltins[] = {
        "assoc", "break", "cd",   "chdir", "cls",   "color",  "copy",     "date",   "del",   "dir",    "echo",
        "erase", "exit",  "ftype", "md",   "mkdir", "mklink", "move",     "path",   "pause", "popd",   "prompt",
        "pushd", "rd",    "rem",  "ren",   "rename", "rmdir", "set",      "setlocal", "endlocal", "shift", "time",
        "title", "type",  "ver",  "verify", "vol",  "if",     "for",      "goto"};
    const std::string lower = Lower(word);
    for (const char *builtin : kBuiltins)
        if (lower == builtin) return true;
    return false;
}

bool IsCmdOperator(const std::string &argument) {
    return argument == "&" || argument == "&&" || argument == "||" || argument == "|";
}

std::string NotFullText(const std::string &script) { return "its script " + script + " is not named by a full path"; }

// cmd /c|/k: each command word, the first and each after an operator, is
// one of cmd's own or a full path.
std::string CmdProblem(const std::vector<std::string> &arguments) {
    size_t i = 1;
    while (i < arguments.size() && Lower(arguments[i]) != "/c" && Lower(arguments[i]) != "/k") ++i;
    bool commandWord = true;
    for (++i; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (IsCmdOperator(argument)) {
            commandWord = true;
            continue;
        }
        if (!commandWord) continue;
        commandWord = false;
        if (IsFullPath(argument)) continue;
        const std::string word = FirstWord(argument);
        if (!word.empty() && !IsFullPath(word) && !IsCmdBuiltin(word)) return NotFullText(word);
    }
    return std::string();
}

// powershell: the script of -File; an encoded command hides what it runs.
std::string PowerShellProblem(const std::vector<std::string> &arguments) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) continue;
        const std::string name = Lower(argument.substr(1));
        if (name == "e" || name == "ec" || (name.size() >= 3 && std::string("encodedcommand").compare(0, name.size(), name) == 0))
            return "its encoded command cannot be judged";
        if (std::string("file").compare(0, name.size(), name) == 0) {
            if (i + 1 >= arguments.size()) return std::string();
            return IsFullPath(arguments[i + 1]) ? std::string() : NotFullText(arguments[i + 1]);
        }
    }
    return std::string();
}

// wscript, cscript, mshta: the first argument that is not one of their own
// options ("//B"); rundll32: its first, up to the comma before the entry point.
std::string FirstArgumentProblem(const std::vector<std::string> &arguments, bool dll) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::string script = arguments[i];
        if (script.compare(0, 2, "//") == 0) continue;
        if (dll) script = script.substr(0, script.find(','));
        return IsFullPath(script) ? std::string() : NotFullText(script);
    }
    return std::string();
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string &command) {
    std::vector<std::string> arguments;
    // The program: up to its closing quote or the first blank, backslashes as they are.
    const std::string program = CommandProgram(command);
    if (program.empty()) return arguments;
    arguments.push_back(program);
    const std::string rest = CommandArguments(command);
    size_t at = 0;
    for (;;) {
        while (at < rest.size() && IsBlank(rest[at])) ++at;
        if (at >= rest.size()) break;
        std::string argument;
        bool quoted = false;
        while (at < rest.size() && (quoted || !IsBlank(rest[at]))) {
            size_t backslashes = 0;
            while (at < rest.size() && rest[at] == '\\') {
                ++backslashes;
                ++at;
            }
            if (at < rest.size() && rest[at] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    argument += '"';
                } else if (quoted && at + 1 < rest.size() && rest[at + 1] == '"') {
                    argument += '"';  // "" inside quotes: a quote
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, '\\');
                if (at < rest.size() && (quoted || !IsBlank(rest[at]))) argument += rest[at++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::vector<ArgumentPath> ArgumentPaths(const std::string &command) {
    std::vector<ArgumentPath> paths;
    const std::vector<std::string> arguments = SplitCommandLine(command);
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        bool full = false;
        for (size_t at = 0; at < argument.size(); ++at) {
            const bool begins = at == 0 || !IsAlnum(argument[at - 1]);
            const bool share = ShareAt(argument, at) && (at == 0 || argument[at - 1] != '\\');
            if (begins && (DriveAt(argument, at) || share)) {
                paths.push_back({argument, argument.substr(at), false});
                full = true;
            }
        }
        if (full || argument.find('\\') == std::string::npos) continue;
        // "--config=conf\x.ini", "/out:logs\x.txt", or the argument itself.
        size_t begin = 0;
        if (argument[0] == '-' || argument[0] == '/') {
            const size_t separator = argument.find_first_of("=:");
            if (separator != std::string::npos) begin = separator + 1;
        }
        if (begin < argument.size()) paths.push_back({argument, argument.substr(begin), true});
    }
    return paths;
}

std::string ScriptHostProblem(const std::string &command) {
    const std::vector<std::string> arguments = SplitCommandLine(command);
    if (arguments.empty()) return std::string();
    const std::string image = ImageOf(arguments[0]);
    if (image == "cmd.exe") return CmdProblem(arguments);
    if (image == "powershell.exe" || image == "pwsh.exe") return PowerShellProblem(arguments);
    if (image == "wscript.exe" || image == "cscript.exe" || image == "mshta.exe")
        return FirstArgumentProblem(arguments, false);
    if (image == "rundll32.exe") return FirstArgumentProblem(arguments, true);
    return std::string();
}

}  // namespace cli
