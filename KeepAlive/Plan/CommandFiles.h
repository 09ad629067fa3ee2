// What a command line names besides its program: the files and folders its
// arguments point at, and the script a script host would run. A command
// that runs with more rights than the users who can change those files runs
// their code, so each is judged as the program is (KeepAlive/Checks/
// CommandTrust.h). Plain text work: the judgement itself calls Windows.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The arguments as a program gets them, under the Windows rules
// (CommandLineToArgvW and the C runtime); the program first.
std::vector<std::string> SplitCommandLine(const std::string &command);

struct ArgumentPath {
    std::string argument;  // the argument it is in, as the program gets it
    std::string path;      // "C:\open\fix.bat", or "..\open\fix.bat"
    bool relative;         // to the folder the command starts in
};

// Every path the arguments (not the program) name: each full path in an
// argument ("C:\..." or "\\server\..."), wherever it begins ("/out:C:\x",
// "C:\x.dll,Run"), and what follows "=" or ":" of an option, or the whole
// argument, when it holds a backslash without a full path ("..\x", "a\b").
// Over-long candidates do no harm: a path that is not there is judged by
// the folder where it would be made.
std::vector<ArgumentPath> ArgumentPaths(const std::string &command);

// Empty, or why the script of a script host (cmd /c|/k, powershell -File,
// wscript, cscript, rundll32, mshta) cannot be judged: it is not named by a
// full path, so where it comes from is up to a search, or it is encoded.
// "its script fix.bat is not named by a full path"
std::string ScriptHostProblem(const std::string &command);

}  // namespace cli
