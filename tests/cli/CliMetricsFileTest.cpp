// The keep-alive's --metrics-file under Wine on the simulated board: each
// round replaces it with the board as read, each check's verdict and the
// failed refreshes; the stop leaves it saying no keep-alive runs. The file
// of a round with every series is left beside the test program for promtool
// (cli.metrics_file_promtool).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "BusHeld.h"
#include "CliCase.h"
#include "FileText.h"
#include "Narrow.h"
#include "WaitUntil.h"

namespace clitest {
namespace {

using namespace testsupport;


// The value of `series` (name and labels as written), or "absent".
std::string Sample(const std::string &text, const std::string &series) {
    const std::string line = "\n" + series + " ";
    const size_t at = ("\n" + text).find(line);
    if (at == std::string::npos) return "absent";
    const size_t start = at + line.size() - 1;
    return text.substr(start, text.find('\n', start) - start);
}

// A label value as the text writes it: backslashes doubled.
std::string Escaped(const std::string &value) {
    std::string escaped;
    for (char c : value) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

class CliMetricsFile : public CliCase {
protected:
    void SetUp() override {
        CliCase::SetUp();
        // The machine's reset history, which an earlier case may have left: none here.
        for (const wchar_t *name : {L"reset-history.txt", L"reset-history.a.txt", L"reset-history.b.txt",
                                    L"reset-history.c.txt"})
            DeleteFileW((RecordsFolder() + name).c_str());
    }
};

TEST_F(CliMetricsFile, EachRoundWritesTheBoardAndTheChecksAndTheStopSaysNoKeepAliveRuns) {
    const std::wstring metrics = folder->File(L"wdt.prom");
    const std::wstring heartbeat = folder->File(L"alive");  // not written yet: failing
    const std::string heartbeatSeries =
        "tarrow_wdt_check_passing{check=\"heartbeat\",target=\"" + Escaped(Narrow(heartbeat)) + "\"}";
    const std::string processSeries = "tarrow_wdt_check_passing{check=\"process\",target=\"cli_metrics_tests.exe\"}";
    const std::wstring sample = BinFolder() + L"metrics-file-sample.prom";
    DeleteFileW(sample.c_str());

    std::unique_ptr<ChildProcess> keepAlive =
        StartCli(L"keepalive --timeout 10 --interval 1 --disable-on-exit --require-process cli_metrics_tests.exe "
                 L"--heartbeat-file \"" + heartbeat + L"\" --repair-command \"cmd.exe /c exit 0\" --metrics-file \"" +
                 metrics + L"\"");
    ASSERT_TRUE(WaitUntil([&] { return Sample(ReadFileText(metrics), heartbeatSeries) == "0"; }, kWaitMs))
        << ReadFileText(metrics) << keepAlive->Err();
    std::string text = ReadFileText(metrics);
    const struct {
        std::string series, value;
    } failing[] = {
        {"tarrow_wdt_up", "1"},
        {"tarrow_wdt_active", "1"},
        {"tarrow_wdt_timeout_seconds", "10"},
        {"tarrow_wdt_timeleft_seconds", "10"},  // the manual clock stands still
        {"tarrow_wdt_timed_out", "0"},
        {"tarrow_wdt_keepalive_running", "1"},
        {"tarrow_wdt_keepalive_healthy", "0"},
        {processSeries, "1"},
        {heartbeatSeries, "0"},
        {"tarrow_wdt_refresh_failures_total", "0"},
        {"tarrow_wdt_watchdog_resets_total", "0"},
        {"tarrow_wdt_keepalive_restarts_total", "0"},
        {"tarrow_wdt_last_watchdog_reset_timestamp_seconds", "absent"},
    };
    for (const auto &expected : failing) EXPECT_EQ(expected.value, Sample(text, expected.series)) << expected.series << "\n" << text;
    EXPECT_NE(std::string::npos, text.find("\ntarrow_wdt_info{version=\"")) << text;
    EXPECT_NE("absent", Sample(text, "tarrow_wdt_repairs_total{result=\"worked\"}")) << text;
    EXPECT_NE("absent", Sample(text, "tarrow_wdt_repairs_total{result=\"failed\"}")) << text;
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_EQ(0u, text.find("# HELP ")) << "no byte order mark";

    // The application writes its heartbeat; then another program holds the
    // bus past the library's wait, and a refresh fails.
    HANDLE written = CreateFileW(heartbeat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, written);
    CloseHandle(written);
    ASSERT_TRUE(WaitUntil([&] { return Sample(ReadFileText(metrics), heartbeatSeries) == "1"; }, kWaitMs))
        << ReadFileText(metrics);
    { BusHeld bus(5000); }
    ASSERT_TRUE(WaitUntil(
        [&] {
            text = ReadFileText(metrics);
            return Sample(text, "tarrow_wdt_refresh_failures_total") != "0" && Sample(text, "tarrow_wdt_up") == "1";
        },
        kWaitMs))
        << text << keepAlive->Out() << keepAlive->Err();
    EXPECT_EQ("1", Sample(text, "tarrow_wdt_keepalive_healthy")) << text;
    EXPECT_TRUE(CopyFileW(metrics.c_str(), sample.c_str(), FALSE)) << "for promtool";

    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    ASSERT_TRUE(keepAlive->WaitForExit(kWaitMs));
    text = ReadFileText(metrics);
    EXPECT_EQ("0", Sample(text, "tarrow_wdt_keepalive_running")) << text;
    EXPECT_EQ("0", Sample(text, "tarrow_wdt_timeleft_seconds")) << "--disable-on-exit wrote counter 0\n" << text;
    EXPECT_EQ("absent", Sample(text, "tarrow_wdt_keepalive_healthy")) << text;
    EXPECT_EQ(std::string::npos, text.find("tarrow_wdt_check_passing")) << text;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((metrics + L".new").c_str())) << "no temporary file left";
}

}  // namespace
}  // namespace clitest
