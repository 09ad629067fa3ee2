// The whole story of a watchdog reset under Wine on the simulated board: a
// keep-alive whose check fails lets the board time out; after the reboot the
// next start says once why, keeps it in the history and clears the status
// bit; the start after that says nothing. status and history read it back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "CliCase.h"
#include "Occurrences.h"
#include "FileText.h"
#include "Narrow.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;

const char kSaid[] = "the previous restart was caused by the watchdog: ";

class CliResetHistory : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        if (HasFatalFailure()) return;
        folder->CopyFromBin(L"SimBoard_Tool.exe");
        board->SetManualClock(true);
        // The machine's records: this case starts without any.
        records = RecordsFolder();
        ForgetRecords();
    }

    // With --log `log`, where its lines go.
    std::unique_ptr<ChildProcess> StartKeepAlive(const std::wstring &options, const std::wstring &log) {
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive " + options);
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(log).find("keep-alive started") != std::string::npos; },
                              kWaitMs))
            << ReadFileText(log) << keepAlive->Err();
        return keepAlive;
    }

    std::wstring records;
};

TEST_F(CliResetHistory, TheStartAfterAWatchdogResetSaysOnceWhichCheckFailed) {
    const std::wstring heartbeat = folder->File(L"alive");  // never written: the check fails
    const std::wstring log = folder->File(L"keepalive.log");
    const std::wstring options = L"--timeout 7 --interval 1 --heartbeat-file \"" + heartbeat + L"\" --log \"" + log + L"\"";
    {
        std::unique_ptr<ChildProcess> first = StartCli(L"keepalive " + options);
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("check failing: heartbeat") != std::string::npos; },
                              kWaitMs))
            << ReadFileText(log);
        EXPECT_EQ(std::string::npos, ReadFileText(log).find(kSaid)) << "a fresh board: nothing to say";
        board->Advance(7000);  // nobody feeds: the count runs out
        ASSERT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit);
        first->Kill();  // the reset ends every process
    }
    {
        ChildProcess reboot(L"\"" + folder->File(L"SimBoard_Tool.exe") + L"\" reboot", folder->Path());
        ASSERT_EQ(0u, reboot.Wait());
    }
    ASSERT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit) << "the chip keeps the bit over the reboot";

    {
        Finished status = Cli(L"status");
        EXPECT_NE(std::string::npos, status.out.find("Last reset : no watchdog reset recorded")) << status.out;
        EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit) << "status only reads";
    }

    DeleteFileW(log.c_str());
    std::unique_ptr<ChildProcess> second = StartKeepAlive(options, log);
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFileText(log), kSaid) == 1; }, kWaitMs)) << ReadFileText(log);
    const std::string logged = ReadFileText(log);
    const std::string reason = logged.substr(logged.find(kSaid) + strlen(kSaid));
    EXPECT_EQ(0u, reason.find("check failing since ")) << reason;
    EXPECT_NE(std::string::npos, reason.find(": heartbeat " + Narrow(heartbeat) + " is missing")) << reason;
    EXPECT_LT(logged.find(kSaid), logged.find("keep-alive started")) << "said before arming";
    EXPECT_EQ(0, Watchdog(kStatusRegister) & kTimeoutBit) << "cleared, so the reset is said once";

    const Finished history = Cli(L"history");
    EXPECT_EQ(0u, history.exitCode);
    EXPECT_EQ(0u, history.out.find("1 reset by the watchdog since ")) << history.out;
    EXPECT_EQ(2u, Occurrences(history.out, "\n")) << history.out;
    EXPECT_NE(std::string::npos, history.out.find("  reset by the watchdog: check failing since ")) << history.out;
    const Finished historyJson = Cli(L"history --json");
    EXPECT_EQ(0u, historyJson.out.find("{\"total\":1,\"first\":\"")) << historyJson.out;
    EXPECT_NE(std::string::npos, historyJson.out.find("\"reason\":\"check failing since ")) << historyJson.out;

    const Finished status = Cli(L"status");
    EXPECT_NE(std::string::npos, status.out.find("Last reset : by the watchdog at ")) << status.out;
    EXPECT_NE(std::string::npos, status.out.find(" (1 in all since ")) << status.out;
    const Finished json = Cli(L"status --json");
    EXPECT_NE(std::string::npos, json.out.find(",\"resets\":{\"total\":1,\"last\":{\"time\":\"")) << json.out;
    const Finished metrics = Cli(L"status --prometheus");
    EXPECT_EQ(0u, metrics.exitCode) << metrics.err;
    for (const char *line : {"\ntarrow_wdt_watchdog_resets_total 1\n", "\ntarrow_wdt_timed_out 0\n",
                             "\ntarrow_wdt_keepalive_running 1\n", "\ntarrow_wdt_up 1\n",
                             "\ntarrow_wdt_timeout_seconds 7\n", "\n# TYPE tarrow_wdt_watchdog_resets_total counter\n",
                             "\ntarrow_wdt_last_watchdog_reset_timestamp_seconds "})
        EXPECT_NE(std::string::npos, ("\n" + metrics.out).find(line)) << line << "\n" << metrics.out;
    {
        std::unique_ptr<ChildProcess> raw = StartCli(L"status --prometheus");
        ASSERT_TRUE(raw->WaitForExit(kWaitMs));
        const std::string bytes = raw->RawOut();
        EXPECT_EQ(std::string::npos, bytes.find('\r')) << "LF line ends in a file or pipe";
        EXPECT_EQ(0u, bytes.find("# HELP ")) << "no BOM";
        EXPECT_EQ('\n', bytes.back());
    }

    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    second->WaitForExit(kWaitMs);

    // The bit is clear now: the next start says nothing and adds nothing.
    DeleteFileW(log.c_str());
    std::unique_ptr<ChildProcess> third = StartKeepAlive(options, log);
    EXPECT_EQ(0u, Occurrences(ReadFileText(log) + third->Err(), kSaid)) << ReadFileText(log);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    third->WaitForExit(kWaitMs);
    EXPECT_EQ(0u, Cli(L"history --json").out.find("{\"total\":1,")) << "nothing new";
}

// The history of an earlier version, held by a reader that shares nothing
// when the reset is noticed, and the health record held by one that shares
// reading while the check fails: the reason is the failing check, the bit is
// kept while the history cannot be read (said once), and the reset is added
// to the old count once the reader lets go.
TEST_F(CliResetHistory, HeldRecordsNeitherFalsifyNorLoseTheReset) {
    const std::wstring heartbeat = folder->File(L"alive");
    const std::wstring log = folder->File(L"keepalive.log");
    const std::wstring options = L"--timeout 8 --interval 1 --heartbeat-file \"" + heartbeat + L"\" --log \"" + log + L"\"";
    {
        std::unique_ptr<ChildProcess> first = StartKeepAlive(options, log);
        // The start's own record is written: a reader holds its first copy, sharing reading only.
        HANDLE reader = INVALID_HANDLE_VALUE;
        ASSERT_TRUE(WaitUntil(
            [&] {
                reader = CreateFileW((records + L"keepalive-health.a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
                return reader != INVALID_HANDLE_VALUE;
            },
            kWaitMs));
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("check failing: heartbeat") != std::string::npos; },
                              kWaitMs))
            << ReadFileText(log);
        board->Advance(8000);
        first->Kill();
        CloseHandle(reader);
    }
    {
        ChildProcess reboot(L"\"" + folder->File(L"SimBoard_Tool.exe") + L"\" reboot", folder->Path());
        ASSERT_EQ(0u, reboot.Wait());
    }
    {
        HANDLE old = CreateFileW((records + L"reset-history.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, old);
        const std::string text = "Tarrow_WDT reset history 1\ntotal 7\nfirst 1773036312 +60\n"
                                 "reset 1773036312 +60 no keep-alive record: the machine hung as a whole\n";
        DWORD written = 0;
        WriteFile(old, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(old);
    }
    HANDLE holder = CreateFileW((records + L"reset-history.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    DeleteFileW(log.c_str());
    std::unique_ptr<ChildProcess> second = StartKeepAlive(options, log);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(log).find("not in the reset history yet") != std::string::npos; },
                          kWaitMs))
        << ReadFileText(log);
    Sleep(2500);  // two rounds with the history held
    EXPECT_EQ(1u, Occurrences(ReadFileText(log), "not in the reset history yet")) << "said once";
    EXPECT_EQ(kTimeoutBit, Watchdog(kStatusRegister) & kTimeoutBit) << "kept while the reset is not recorded";
    CloseHandle(holder);
    ASSERT_TRUE(WaitUntil([&] { return (Watchdog(kStatusRegister) & kTimeoutBit) == 0; }, kWaitMs))
        << "recorded, then cleared";
    const Finished history = Cli(L"history");
    EXPECT_EQ(0u, history.out.find("8 resets by the watchdog since 2026-03-09")) << history.out;
    const std::string newest = history.out.substr(history.out.find('\n') + 1);
    EXPECT_NE(std::string::npos, newest.substr(0, newest.find('\n')).find("  reset by the watchdog: check failing since ")) << history.out;
    EXPECT_EQ(1u, Occurrences(ReadFileText(log), kSaid)) << ReadFileText(log);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    second->WaitForExit(kWaitMs);
}

}  // namespace
}  // namespace clitest
