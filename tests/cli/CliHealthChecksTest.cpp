// The keep-alive's health checks under Wine on the simulated board, in the
// board's manual time: whether the board resets depends only on which
// rounds rewrote the counter. Rounds are seen in the trace (each one reads
// Active), so "no feeding" is shown over whole rounds, not over a wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "CliCase.h"
#include "Occurrences.h"
#include "Narrow.h"
#include "PortTrace.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const char kFailing[] = "check failing: ";

class CliHealthChecks : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        folder->CopyFromBin(kCheckHelper);
        board->SetManualClock(true);
    }

    std::unique_ptr<ChildProcess> StartKeepAlive(const std::wstring &options) {
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive " + options);
        EXPECT_TRUE(keepAlive->WaitForOutput("keep-alive started", kWaitMs)) << keepAlive->Out() << keepAlive->Err();
        return keepAlive;
    }

    size_t Feeds(uint32_t process) { return RegisterWrites(board->Trace(), kCounterRegister, process).size(); }

    // Each round reads Active once, whatever the checks say.
    size_t Rounds(uint32_t process) {
        size_t rounds = 0;
        for (const Sequence &sequence : SequencesOf(board->Trace(), process)) {
            if (!sequence.empty() && sequence == ReadSequence(kActiveRegister, sequence[sequence.size() - 2].value))
                ++rounds;
        }
        return rounds;
    }

    void WaitFor(const std::function<bool()> &done, const char *what) {
        ASSERT_TRUE(WaitUntil(done, kWaitMs)) << "waited in vain for " << what;
    }

    void WaitForFeed(uint32_t process) {
        const size_t seen = Feeds(process);
        WaitFor([&] { return Feeds(process) > seen; }, "a counter write");
    }

    // Two whole rounds pass without a counter write.
    void ExpectNoFeeding(uint32_t process) {
        const size_t fed = Feeds(process), rounds = Rounds(process);
        WaitFor([&] { return Rounds(process) >= rounds + 3; }, "three more rounds");
        EXPECT_EQ(fed, Feeds(process)) << "the counter was rewritten while a check failed";
    }

    void WaitForErrCount(ChildProcess &child, const std::string &text, size_t count) {
        WaitFor([&] { return Occurrences(child.Err(), text) >= count; }, text.c_str());
    }

    void WaitForOutCount(ChildProcess &child, const std::string &text, size_t count) {
        WaitFor([&] { return Occurrences(child.Out(), text) >= count; }, text.c_str());
    }

    uint32_t Resets() { return board->GetCounters().resets; }

    void WriteFile(const std::wstring &name, const std::string &content) {
        std::ofstream out(Narrow(folder->File(name)), std::ios::binary | std::ios::trunc);
        out << content;
    }
};

// How a check is made to pass and to fail, twice: the second failure may
// differ (a missing file after a stale one, a hang after an exit code).
struct CheckScenario {
    const char *name;
    unsigned timeout;  // T: a round with a command at its time-out must still feed within it
    std::wstring options;
    std::function<void()> pass, fail, failAgain;
    std::string failure, failureAgain;  // in the "check failing" lines
};

// For each check: fed while healthy; not fed while failing; a failure
// shorter than T goes unnoticed and feeding resumes when the check passes
// again; a failure that outlasts T resets the board. T is 7 s on the board,
// 8 s with a check command of 1 s: room for the round's bus waits.
TEST_F(CliHealthChecks, EachCheckStopsAndResumesFeedingAndOnlyALongFailureResets) {
    std::unique_ptr<ChildProcess> application;
    const std::wstring heartbeat = folder->File(L"alive");
    // The application: it rewrites its heartbeat every 200 ms while it is healthy.
    std::atomic<bool> beating(false), ending(false);
    std::thread heart([&] {
        for (unsigned beat = 0; !ending; ++beat, Sleep(200))
            if (beating) WriteFile(L"alive", std::to_string(beat));
    });
    const auto beat = [&](bool on) {
        beating = on;
        if (on) WaitFor([&] { return GetFileAttributesW(heartbeat.c_str()) != INVALID_FILE_ATTRIBUTES; }, "a heartbeat");
    };
    const std::wstring childFile = folder->File(L"control.txt.child");

    const CheckScenario scenarios[] = {
        {"process", 7, L"--require-process CLI_CHECK_HELPER.EXE",  // image names are case-insensitive
         [&] { application.reset(new ChildProcess(CommandLine(folder->File(kCheckHelper), L"sleep"), folder->Path())); },
         [&] { application->Kill(); }, [&] { application->Kill(); }, "process CLI_CHECK_HELPER.EXE not running",
         "process CLI_CHECK_HELPER.EXE not running"},
        // Stale once it stops changing for the age, on the tool's own clock.
        {"heartbeat", 7, L"--heartbeat-file \"" + heartbeat + L"\" --heartbeat-age 1", [&] { beat(true); },
         [&] { beat(false); }, [&] {
             beat(false);
             Sleep(400);  // a beat under way when it stopped would write the file again
             DeleteFileW(heartbeat.c_str());
         },
         "heartbeat " + Narrow(heartbeat) + " is ", "heartbeat " + Narrow(heartbeat) + " is missing"},
        {"command", 8, L"--check-command \"cli_check_helper.exe check control.txt\" --check-timeout 1",
         [&] { WriteFile(L"control.txt", "0"); }, [&] { WriteFile(L"control.txt", "1"); },
         [&] { WriteFile(L"control.txt", "hang"); },
         "command \"cli_check_helper.exe check control.txt\" exited with 1",
         "command \"cli_check_helper.exe check control.txt\" did not end within 1 s and was ended"},
    };

    for (const CheckScenario &s : scenarios) {
        SCOPED_TRACE(s.name);
        board->Reset();
        board->SetManualClock(true);
        s.pass();
        std::unique_ptr<ChildProcess> keepAlive =
            StartKeepAlive(L"--timeout " + std::to_wstring(s.timeout) + L" --interval 1 " + s.options);
        const uint32_t pid = keepAlive->Id();

        // Healthy: every round feeds, so time on the board never runs out.
        WaitForFeed(pid);
        board->Advance(2000);
        WaitForFeed(pid);
        EXPECT_EQ(0u, Resets());

        // Failing: feeding stops; a failure shorter than T goes unnoticed.
        s.fail();
        WaitForErrCount(*keepAlive, kFailing + s.failure, 1);
        EXPECT_NE(std::string::npos, keepAlive->Err().find("feeding stopped, the board resets in")) << keepAlive->Err();
        if (std::string(s.name) == "heartbeat")
            EXPECT_NE(std::string::npos, keepAlive->Err().find(" s old, largest age 1 s")) << keepAlive->Err();
        ExpectNoFeeding(pid);
        board->Advance(2000);
        EXPECT_EQ(0u, Resets());

        // Passing again: said once, and feeding resumes with a whole T.
        s.pass();
        WaitForOutCount(*keepAlive, "all checks pass again: feeding resumed", 1);
        WaitForFeed(pid);
        board->Advance(2000);
        EXPECT_EQ(0u, Resets());
        WaitForFeed(pid);

        // A failure that outlasts T resets the board.
        s.failAgain();
        WaitForErrCount(*keepAlive, kFailing + s.failureAgain, 1);
        ExpectNoFeeding(pid);
        board->Advance(s.timeout * 1000 - 1);
        EXPECT_EQ(0u, Resets());
        board->Advance(1);
        EXPECT_EQ(1u, Resets());

        EXPECT_EQ(2u, Occurrences(keepAlive->Err(), kFailing)) << "each change of state said once:\n" << keepAlive->Err();
        EXPECT_EQ(1u, Occurrences(keepAlive->Out(), "all checks pass again")) << keepAlive->Out();
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
        EXPECT_EQ(0u, keepAlive->ExitCode()) << keepAlive->Err();
    }

    ending = true;
    heart.join();

    // Each hung command was ended at the time-out with the child it started.
    std::ifstream in(Narrow(childFile));
    size_t children = 0;
    for (DWORD child = 0; in >> child; ++children) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, child);
        if (!process) continue;  // gone already
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, kWaitMs)) << "the check's child outlived its time-out";
        TerminateProcess(process, 1);  // left by a failure: it would keep the test's output open
        CloseHandle(process);
    }
    EXPECT_GT(children, 0u) << "the hanging check never started its child";
}

TEST_F(CliHealthChecks, MemoryFloorBelowAndAboveWhatIsFreeAndStatusAndLogShowIt) {
    // Below what is free: fed every round, and status says so.
    {
        std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 7 --interval 1 --min-free-memory 1");
        const uint32_t pid = keepAlive->Id();
        WaitForFeed(pid);
        WaitForFeed(pid);
        const Finished status = Cli(L"status");
        EXPECT_NE(std::string::npos, status.out.find("Keep-alive : console, process " + std::to_string(pid) +
                                                      ", timeout 7 s, interval 1 s, checks passing\n"))
            << status.out;
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
        EXPECT_EQ("", keepAlive->Err());
    }
    EXPECT_NE(std::string::npos, Cli(L"status").out.find("Keep-alive : not running\n"));
    EXPECT_NE(std::string::npos, Cli(L"status --json").out.find(",\"keepalive\":null,"));

    // Above what any machine has: armed, then never fed; the events go to the
    // log only. The board resets as it always has: no restart of Windows.
    const std::wstring log = folder->File(L"keepalive.log");
    board->Reset();
    board->SetManualClock(true);
    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 7 --interval 1 --min-free-memory 100000000 --on-failure reset --log \"" + log +
                 L"\"");
    const uint32_t pid = keepAlive->Id();
    const auto logText = [&] {
        std::ifstream in(Narrow(log), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    WaitFor([&] { return logText().find(kFailing) != std::string::npos; }, "the failing check in the log");
    EXPECT_NE(std::string::npos, logText().find("check failing: free memory ")) << logText();
    EXPECT_NE(std::string::npos, logText().find(" MB, below 100000000 MB; feeding stopped")) << logText();
    ExpectNoFeeding(pid);
    EXPECT_EQ(1u, Feeds(pid)) << "only the arming write";

    const Finished status = Cli(L"status");
    EXPECT_NE(std::string::npos, status.out.find("Keep-alive : console, process " + std::to_string(pid) +
                                                  ", timeout 7 s, interval 1 s, failing: free memory "))
        << status.out;
    EXPECT_NE(std::string::npos, Cli(L"status --json").out.find(",\"keepalive\":{\"pid\":" + std::to_string(pid) +
                                                               ",\"service\":false,\"timeout\":7,\"interval\":1,"
                                                               "\"healthy\":false,\"responding\":true,\"waiting\":null,"
                                                               "\"held\":false,\"paused\":null,\"eventLog\":null,\"step\":null,\"warning\":null},"));

    board->Advance(6999);
    EXPECT_EQ(0u, Resets());
    board->Advance(1);
    EXPECT_EQ(1u, Resets());

    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    EXPECT_EQ("", keepAlive->Out());
    EXPECT_EQ("", keepAlive->Err());
    // Time-stamped lines: started, the failure once, stopped.
    std::istringstream lines(logText());
    std::vector<std::string> events;
    for (std::string line; std::getline(lines, line);) events.push_back(line);
    ASSERT_EQ(3u, events.size()) << logText();
    for (const std::string &line : events) {
        EXPECT_EQ('\r', line.back()) << "Windows line ends";
        EXPECT_EQ(' ', line[19]) << line;
        EXPECT_EQ('-', line[4]) << line;
        EXPECT_EQ(':', line[13]) << line;
    }
    EXPECT_EQ(20u, events[0].find("keep-alive started (process " + std::to_string(pid) + ")"));
    EXPECT_NE(std::string::npos, events[0].find("checks: free memory at least 100000000 MB"));
    EXPECT_EQ(20u, events[1].find(kFailing));
    EXPECT_EQ(20u, events[2].find("keep-alive stopped"));
}

TEST_F(CliHealthChecks, StartupGraceFeedsWhateverTheChecksSayThenNotAnyMore) {
    std::unique_ptr<ChildProcess> keepAlive =
        StartKeepAlive(L"--timeout 7 --interval 1 --require-process nothere.exe --startup-grace 4");
    const uint32_t pid = keepAlive->Id();
    WaitForErrCount(*keepAlive, "still feeding during the start-up grace", 1);
    WaitForErrCount(*keepAlive, "feeding stopped, the board resets in", 1);
    EXPECT_GE(Feeds(pid), 2u) << "the arming write and at least one round in the grace";
    ExpectNoFeeding(pid);
    board->Advance(6999);
    EXPECT_EQ(0u, Resets());
    board->Advance(1);
    EXPECT_EQ(1u, Resets());
    EXPECT_EQ(2u, Occurrences(keepAlive->Err(), kFailing)) << keepAlive->Err();
}

// Another program switches the watchdog off or changes its unit: each round
// restores both, feeding or not; the counter waits for a healthy round.
TEST_F(CliHealthChecks, AChangedUnitOrActiveIsRestoredAndSaidOnce) {
    const struct {
        const wchar_t *checks;
        bool healthy;
    } cases[] = {{L"", true}, {L"--require-process nothere.exe", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.healthy ? "healthy" : "failing");
        board->Reset();
        board->SetManualClock(true);
        std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(std::wstring(L"--timeout 5m --interval 1 ") + c.checks);
        const uint32_t pid = keepAlive->Id();
        const size_t rounds = Rounds(pid);
        WaitFor([&] { return Rounds(pid) > rounds; }, "a round");
        const char changed[] = "another program changed the watchdog";

        SetWatchdog(kModeRegister, 0);  // seconds: a 5-minute counter would read as 5 s
        WaitForErrCount(*keepAlive, changed, 1);
        EXPECT_EQ(kMinuteBit, Watchdog(kModeRegister) & kMinuteBit);
        EXPECT_NE(std::string::npos, keepAlive->Err().find("(found count unit second); restored Active 1 and count "
                                                           "unit minute"))
            << keepAlive->Err();
        // A different change in the very next round is news too.
        SetWatchdog(kActiveRegister, 0);
        WaitForErrCount(*keepAlive, changed, 2);
        EXPECT_EQ(kActiveBit, Watchdog(kActiveRegister) & kActiveBit);
        EXPECT_NE(std::string::npos, keepAlive->Err().find("(found Active 0)")) << keepAlive->Err();

        const size_t now = Rounds(pid);
        WaitFor([&] { return Rounds(pid) >= now + 2; }, "two more rounds");
        EXPECT_EQ(2u, Occurrences(keepAlive->Err(), changed)) << "each change said once";
        if (c.healthy) EXPECT_GT(Feeds(pid), 2u);
        else EXPECT_EQ(1u, Feeds(pid)) << "only the arming write";
        EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
        ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    }
}

// The library gives up after 1 s on a bus another program holds. The
// retry comes 1 s later, long before the next round of a 10 s interval.
TEST_F(CliHealthChecks, AFailedRefreshIsRetriedAfterOneSecond) {
    std::unique_ptr<ChildProcess> keepAlive = StartKeepAlive(L"--timeout 30 --interval 10");
    const uint32_t pid = keepAlive->Id();
    HANDLE bus = CreateMutexW(nullptr, FALSE, L"Global\\Access_ISABUS.HTP.Method");
    ASSERT_TRUE(bus);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bus, kWaitMs));
    WaitForErrCount(*keepAlive, "refresh failed: ", 1);
    const size_t fed = Feeds(pid);
    const ULONGLONG released = GetTickCount64();
    ReleaseMutex(bus);
    CloseHandle(bus);
    WaitFor([&] { return Feeds(pid) > fed; }, "the retried refresh");
    EXPECT_LT(GetTickCount64() - released, 6000u) << "retried only with the next round";
    EXPECT_EQ(1u, Occurrences(keepAlive->Err(), "refresh failed: ")) << keepAlive->Err();
    EXPECT_NE(std::string::npos, keepAlive->Err().find("trying again every 1 s")) << keepAlive->Err();
    // A busy bus is named as such, not as a missing driver; and the recovery is said once.
    EXPECT_NE(std::string::npos, keepAlive->Err().find("refresh failed: the ISA bus stayed busy")) << keepAlive->Err();
    EXPECT_EQ(std::string::npos, keepAlive->Err().find("inpoutx64.dll")) << keepAlive->Err();
    WaitFor([&] { return Occurrences(keepAlive->Out(), "refresh works again") == 1; }, "refresh works again");
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
}

}  // namespace
}  // namespace clitest
