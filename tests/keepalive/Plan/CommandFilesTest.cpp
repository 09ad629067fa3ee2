// What a command line names besides its program, as the service judges it
// before running it as LocalSystem: the arguments as the program gets them,
// each path they hold, and a script host's script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeepAlive/Plan/CommandFiles.h"

namespace {

TEST(CommandFiles, ArgumentsSplitAsTheProgramGetsThem) {
    const struct {
        const char *command;
        std::vector<std::string> arguments;
    } cases[] = {
        {"C:\\app\\fix.exe", {"C:\\app\\fix.exe"}},
        {"\"C:\\Program Files\\HMI\\hmi.exe\" --kiosk  -q", {"C:\\Program Files\\HMI\\hmi.exe", "--kiosk", "-q"}},
        {"cmd /c \"exit 0\"", {"cmd", "/c", "exit 0"}},
        {"x.exe \"a b\"c d", {"x.exe", "a bc", "d"}},
        {"x.exe a\\\\\\\"b", {"x.exe", "a\\\"b"}},        // 2n+1 backslashes: n and a quote
        {"x.exe \"a\\\\\" b", {"x.exe", "a\\", "b"}},     // 2n before a quote: n, and the quote closes
        {"x.exe C:\\dir\\ \"\"", {"x.exe", "C:\\dir\\", ""}},
        {"x.exe \"say \"\"hi\"\"\"", {"x.exe", "say \"hi\""}},
        {"  ", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(c.arguments, cli::SplitCommandLine(c.command)) << c.command;
}

TEST(CommandFiles, EveryPathAnArgumentNamesWhereverItBegins) {
    struct Named {
        std::string path;
        bool relative;
        bool operator==(const Named &other) const { return path == other.path && relative == other.relative; }
    };
    const struct {
        const char *command;
        std::vector<Named> paths;
    } cases[] = {
        {"C:\\windows\\system32\\cmd.exe /c C:\\open\\fix.bat", {{"C:\\open\\fix.bat", false}}},
        {"rundll32.exe C:\\open\\x.dll,Run", {{"C:\\open\\x.dll,Run", false}}},
        {"C:\\app\\tool.exe /out:C:\\open\\o.txt --config=D:/cfg/x.ini", {{"C:\\open\\o.txt", false}, {"D:/cfg/x.ini", false}}},
        {"C:\\app\\tool.exe \\\\server\\share\\x.ps1", {{"\\\\server\\share\\x.ps1", false}}},
        // A device path's drive path is found inside it.
        {"C:\\app\\tool.exe \\\\?\\C:\\open\\x", {{"C:\\open\\x", false}}},
        {"C:\\app\\tool.exe C:\\a;C:\\open", {{"C:\\a;C:\\open", false}, {"C:\\open", false}}},
        {"C:\\app\\tool.exe ..\\..\\open\\fix.bat --log=logs\\x.txt", {{"..\\..\\open\\fix.bat", true}, {"logs\\x.txt", true}}},
        // Not paths: words, switches, a URL's scheme.
        {"C:\\app\\tool.exe /c exit 0 -q http://host/x a:b", {}},
        {"C:\\app\\tool.exe", {}},
    };
    for (const auto &c : cases) {
        std::vector<Named> found;
        for (const cli::ArgumentPath &named : cli::ArgumentPaths(c.command)) found.push_back({named.path, named.relative});
        EXPECT_EQ(c.paths.size(), found.size()) << c.command;
        for (size_t i = 0; i < c.paths.size() && i < found.size(); ++i)
            EXPECT_TRUE(c.paths[i] == found[i]) << c.command << ": " << found[i].path;
    }
}

TEST(CommandFiles, AScriptHostsScriptIsNamedByItsFullPath) {
    const struct {
        const char *command;
        const char *problem;  // "" for none
    } cases[] = {
        {"C:\\windows\\system32\\cmd.exe /c C:\\open\\fix.bat", ""},
        {"cmd.exe /c fix.bat", "its script fix.bat is not named by a full path"},
        {"cmd /C \"fix arg\"", "its script fix is not named by a full path"},
        {"cmd /c exit 1", ""},
        {"cmd /c \"exit 0\"", ""},
        {"cmd.exe /c type nul > \"C:\\x\\started\"", ""},
        {"cmd /c @echo hi & fix.cmd", "its script fix.cmd is not named by a full path"},
        {"cmd /k start fix.exe", "its script start is not named by a full path"},
        {"powershell.exe -NoProfile -File C:\\ops\\check.ps1", ""},
        {"powershell -ExecutionPolicy Bypass -f check.ps1", "its script check.ps1 is not named by a full path"},
        {"pwsh.exe -enc ZQBjAGgAbwA=", "its encoded command cannot be judged"},
        {"powershell -e ZQBjAGgAbwA=", "its encoded command cannot be judged"},
        {"wscript.exe //B //Nologo fix.vbs", "its script fix.vbs is not named by a full path"},
        {"C:\\Windows\\System32\\cscript //B C:\\ops\\fix.vbs", ""},
        {"rundll32.exe x.dll,Run", "its script x.dll is not named by a full path"},
        {"rundll32 C:\\open\\x.dll,Run", ""},
        {"mshta.exe http://example.com/x.hta", "its script http://example.com/x.hta is not named by a full path"},
        {"C:\\app\\fix.exe fix.bat", ""},  // not a script host: what it does with a word is its own
    };
    for (const auto &c : cases) EXPECT_EQ(c.problem, cli::ScriptHostProblem(c.command)) << c.command;
}

}  // namespace
