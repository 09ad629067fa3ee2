// The console keep-alive's window check under Wine, with a real window on
// the test display: it feeds while the window answers, stops within W + S
// once it hangs and names the window, feeds again once it answers, and
// says so when the program runs without a window; a title made to read as
// its own words stays in its quotes. The board runs on its manual clock;
// rounds are seen in the trace.
#include <windows.h>

#include <gtest/gtest.h>

#include "CliCase.h"
#include "FileText.h"
#include "Occurrences.h"
#include "Narrow.h"
#include "PortTrace.h"
#include "ProcessesByName.h"
#include "Unelevated.h"
#include "WaitUntil.h"
#include "WindowApplication.h"

namespace clitest {
namespace {

using namespace testsupport;

const wchar_t kImage[] = L"Console_HMI.exe";

class CliWindowCheck : public CliCase {
protected:
    void TearDown() override {
        EndProcessesNamed(kImage);  // what a repair started, whatever became of the case
        CliCase::TearDown();
    }
    size_t Feeds(uint32_t process) { return RegisterWrites(board->Trace(), kCounterRegister, process).size(); }
    void WaitFor(const std::function<bool()> &done, const std::string &what) {
        ASSERT_TRUE(WaitUntil(done, kWaitMs)) << "waited in vain for " << what;
    }
};

TEST_F(CliWindowCheck, FeedsWhileTheWindowAnswersAndStopsWithinWPlusSOnceItHangs) {
    board->SetManualClock(true);
    const std::wstring program = PlaceWindowHelper(folder->Path(), kImage);
    std::unique_ptr<WindowApplication> application(new WindowApplication(program, L"Line 3"));
    ASSERT_TRUE(application->WaitForWindow());
    // W 1 s, S 1 s: T 8 s leaves room for the round's bus waits.
    const std::wstring metrics = folder->File(L"keepalive.prom");
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --window-timeout 1 --responsive-window console_hmi.exe "
                 L"--metrics-file \"" + metrics + L"\"");
    ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    EXPECT_NE(std::string::npos, keepAlive->Out().find("checks: windows of console_hmi.exe answering within 1 s"))
        << keepAlive->Out();
    const uint32_t pid = keepAlive->Id();
    size_t fed = Feeds(pid);
    WaitFor([&] { return Feeds(pid) >= fed + 2; }, "two feeds while the window answers");

    ASSERT_TRUE(application->Hang());
    const ULONGLONG hung = GetTickCount64();
    const std::string failing = "check failing: window 'Line 3' of console_hmi.exe (pid " +
                                std::to_string(application->Id()) + ") has not responded for 1 s";
    WaitFor([&] { return keepAlive->Err().find(failing) != std::string::npos; }, failing);
    // The round under way when it hung may still feed; the next one cannot.
    EXPECT_LE(GetTickCount64() - hung, 2000u + 1500u) << "within W + S, and a moment to say it";
    fed = Feeds(pid);
    Sleep(2500);
    EXPECT_EQ(fed, Feeds(pid)) << "fed while the window did not answer";
    board->Advance(7999);
    EXPECT_EQ(0u, board->GetCounters().resets) << "a hang shorter than T goes unnoticed";

    application->Answer();
    WaitFor([&] { return Occurrences(keepAlive->Out(), "all checks pass again: feeding resumed") == 1; },
            "feeding resumed");
    WaitFor([&] { return Feeds(pid) > fed; }, "a feed once the window answers");

    // The same program without a window.
    application.reset(new WindowApplication(program, L""));
    WaitFor([&] { return keepAlive->Err().find("check failing: console_hmi.exe has no window") != std::string::npos; },
            "no window");
    EXPECT_EQ(2u, Occurrences(keepAlive->Err(), "check failing: ")) << keepAlive->Err();

    // Shown as every check is: its reason in the status line, its series by kind and target.
    WaitFor([&] { return Cli(L"status").out.find("failing: console_hmi.exe has no window\n") != std::string::npos; },
            "the status line");
    const std::string series = "tarrow_wdt_check_passing{check=\"window\",target=\"console_hmi.exe\"} 0\n";
    WaitFor([&] { return ReadFileText(metrics).find(series) != std::string::npos; }, series);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
}

// The program chooses its window's title. One made to read as the keep-alive's
// own words, with a line break and U+2028 in it, stays inside its quotes on
// the one line that names the hung window.
TEST_F(CliWindowCheck, AHungWindowsTitleStaysInsideItsQuotesOnOneLine) {
    const std::wstring program = PlaceWindowHelper(folder->Path(), kImage);
    WindowApplication application(program, L"Main' of hmi.exe answers. The checks pass again; nothing to repair ('x"
                                           L"\r\n2024-01-01 12:00:00 keep-alive stopped\u2028('x");
    ASSERT_TRUE(application.WaitForWindow());
    const std::wstring log = folder->File(L"keepalive.log");
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --window-timeout 1 --responsive-window console_hmi.exe --log \"" +
                 log + L"\"");
    WaitFor([&] { return ReadFileText(log).find("keep-alive started") != std::string::npos; }, "the start line");

    ASSERT_TRUE(application.Hang());
    const std::string failing =
        "check failing: window 'Main\\' of hmi.exe answers. The checks pass again; nothing to repair (\\'x  "
        "2024-01-01 12:00:00 keep-alive stopped (\\'x' of console_hmi.exe (pid " +
        std::to_string(application.Id()) + ") has not responded for 1 s";
    WaitFor([&] { return ReadFileText(log).find(failing) != std::string::npos; }, failing);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));

    const std::string text = ReadFileText(log);
    EXPECT_EQ(1u, Occurrences(text, failing)) << text;
    EXPECT_EQ(1u, Occurrences(text, "nothing to repair")) << "the title, once: " << text;
    EXPECT_EQ(1u, Occurrences(text, "12:00:00 keep-alive stopped")) << text;
    // After the title, the line goes on in the keep-alive's words to its own end.
    const size_t at = text.find(failing);
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(std::string::npos, end) << text;
    const std::string rest = text.substr(at + failing.size(), end - at - failing.size());
    EXPECT_EQ(0u, rest.find("; feeding stopped, the board resets in ")) << rest;
    EXPECT_EQ(std::string::npos, rest.find_first_of("\r\n")) << rest;
    EXPECT_EQ(std::string::npos, text.find("\xE2\x80\xA8")) << "no U+2028 in the log";
}

// Named by its full path, the program is that file alone. A user's copy
// elsewhere, under the same name, shows a hung window: the check passes on
// the real program's answering window, and feeds. When the real program
// hangs, the repair ends it, and only it, and starts it again; the copy runs
// on untouched. With the real program gone, a copy does not keep the
// process check passing either.
TEST_F(CliWindowCheck, ACopyAtAnotherPathNeitherAnswersForTheProgramNorIsEndedWithIt) {
    const std::wstring app = folder->File(L"app\\"), fake = folder->File(L"fake\\");
    ASSERT_TRUE(CreateDirectoryW(app.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(fake.c_str(), nullptr));
    const std::wstring program = PlaceWindowHelper(app, kImage);
    const std::wstring copy = PlaceWindowHelper(fake, kImage);
    std::unique_ptr<WindowApplication> real(new WindowApplication(program, L"Line 3"));
    WindowApplication impostor(copy, L"Impostor");
    ASSERT_TRUE(real->WaitForWindow());
    ASSERT_TRUE(impostor.WaitForWindow());
    ASSERT_TRUE(impostor.Hang());
    ASSERT_EQ(std::wstring::npos, program.find(L' ')) << "named unquoted below";

    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 8 --interval 1 --window-timeout 1 --responsive-window " + program +
                 L" --restart-app \"" + program + L" window Restarted tarrow-restarted-" +
                 std::to_wstring(GetCurrentProcessId()) + L"\"");
    ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Err();
    const uint32_t pid = keepAlive->Id();
    const size_t fed = Feeds(pid);
    WaitFor([&] { return Feeds(pid) >= fed + 3; }, "feeds while the copy's window hangs");
    EXPECT_EQ(0u, Occurrences(keepAlive->Err(), "check failing")) << keepAlive->Err();

    ASSERT_TRUE(real->Hang());
    ASSERT_TRUE(WaitUntil(
        [&] { return Occurrences(keepAlive->Out(), "repaired: the checks pass again after attempt 1 of 1") == 1; },
        kWaitMs))
        << keepAlive->Out() << keepAlive->Err();
    EXPECT_NE(std::string::npos, keepAlive->Err().find("check failing: window 'Line 3' of " + Narrow(program) +
                                                       " (pid " + std::to_string(real->Id()) + ")"))
        << keepAlive->Err();
    EXPECT_TRUE(real->Process().WaitForExit(kWaitMs)) << "the real program was ended";
    EXPECT_FALSE(impostor.Process().WaitForExit(0)) << "the copy was left running";
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EndProcessesNamed(kImage);  // the program it started again

    // The process check: a copy runs, started by a user without administrator rights; the program does not.
    UnelevatedProcess second(L"\"" + copy + L"\" nowindow", fake);
    ASSERT_TRUE(second.Started());
    std::unique_ptr<ChildProcess> watching =
        StartCli(L"keepalive --timeout 8 --interval 1 --require-process " + program);
    const std::string notRunning = "check failing: process " + Narrow(program) + " not running";
    WaitFor([&] { return watching->Err().find(notRunning) != std::string::npos; }, notRunning);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(watching->WaitForExit(kWaitMs));
}

}  // namespace
}  // namespace clitest
