// The keep-alive's metrics file in this process: a round's handover never
// waits for a write that hangs, the writer takes only the newest metrics, a
// failed write is answered at the next handover, and the end does not wait
// for a writer blocked for good. Then the file itself, as a collector reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KeepAlive/Run/MetricsFile.h"
#include "ToolBase/System/WholeFile.h"
#include "ToolBase/System/WideText.h"

namespace {

using namespace std::chrono_literals;

// Keeps what it is given; blocks each write while `gate` is shut.
struct GatedWriter {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);     // manual: shut until set
    HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // a write began
    std::mutex lock;
    std::vector<std::string> texts;
    std::string answer;

    cli::MetricsWriter Writer() {
        return [this](const std::string &text) {
            SetEvent(entered);
            WaitForSingleObject(gate, INFINITE);
            std::lock_guard<std::mutex> guard(lock);
            texts.push_back(text);
            return answer;
        };
    }
    size_t Written() {
        std::lock_guard<std::mutex> guard(lock);
        return texts.size();
    }
};

cli::MetricsSnapshot WithFailures(unsigned long long failures) {
    cli::MetricsSnapshot metrics;
    metrics.up = true;
    metrics.keepAliveRunning = true;
    metrics.refreshFailuresKnown = true;
    metrics.refreshFailures = failures;
    return metrics;
}

bool WaitFor(const std::function<bool()> &done) {
    for (int i = 0; i < 1000 && !done(); ++i) Sleep(10);
    return done();
}

TEST(MetricsFile, AHungWriteHoldsUpNoHandoverAndOnlyTheNewestMetricsFollowIt) {
    // Outlives the file: a writer left blocked still uses it.
    static GatedWriter writer;
    auto file = std::make_unique<cli::MetricsFile>(writer.Writer(), "1.0.0", "1.0");
    file->Publish(WithFailures(1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer.entered, 10000)) << "the first write began";

    // The write hangs; rounds go on handing over.
    std::future<std::string> handovers = std::async(std::launch::async, [&] {
        std::string answer;
        for (unsigned long long failures = 2; failures <= 5; ++failures) answer += file->Publish(WithFailures(failures));
        return answer;
    });
    const bool handedOver = handovers.wait_for(10s) == std::future_status::ready;
    if (!handedOver) SetEvent(writer.gate);  // so that the failure ends
    ASSERT_TRUE(handedOver) << "a handover waited for the hung write";
    EXPECT_EQ("", handovers.get()) << "nothing failed yet";

    writer.answer = "cannot write C:\\prom\\wdt.prom.new (error 112)";
    SetEvent(writer.gate);
    ASSERT_TRUE(WaitFor([&] { return writer.Written() == 2; }));
    Sleep(100);
    ASSERT_EQ(2u, writer.Written()) << "2 to 4 were replaced before the writer took them";
    EXPECT_NE(std::string::npos, writer.texts[0].find("tarrow_wdt_refresh_failures_total 1\n"));
    EXPECT_NE(std::string::npos, writer.texts[1].find("tarrow_wdt_refresh_failures_total 5\n"));
    EXPECT_NE(std::string::npos, writer.texts[1].find("tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0\"} 1\n"));
    EXPECT_EQ(writer.answer, file->Publish(WithFailures(6))) << "the next handover hears why";

    // Blocked for good: the end waits its while, then leaves the writer behind.
    ASSERT_TRUE(WaitFor([&] { return writer.Written() == 3; })) << "6 was written";
    ResetEvent(writer.gate);
    WaitForSingleObject(writer.entered, 0);  // the signal of an earlier write
    file->Publish(WithFailures(7));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer.entered, 10000));
    std::future<void> end = std::async(std::launch::async, [&] { file.reset(); });
    const bool ended = end.wait_for(10s) == std::future_status::ready;
    SetEvent(writer.gate);  // let it go, so that it does not outlive the test
    EXPECT_TRUE(ended) << "the end waited for a writer blocked for good";
}

// A healthy round says what the last one said: no write, until the file
// would look stale.
TEST(MetricsFile, TheSameTextIsWrittenAgainOnlyOnceTheRewritePeriodIsOver) {
    const unsigned long long period = cli::MetricsFile::kRewriteMs;
    struct Case {
        const char *text;
        const char *written;
        unsigned long long sinceMs;
        bool due;
    } const cases[] = {
        {"a", "", 0, true},               // nothing written yet, or the last write failed
        {"a", "a", 0, false},             // the same, just written
        {"a", "a", period - 1, false},    // the same, still fresh
        {"a", "a", period, true},         // the same, as old as the period
        {"b", "a", 0, true},              // a new text
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.due, cli::MetricsWriteDue(c.text, c.written, 5000, 5000 + c.sinceMs, period))
            << c.text << " over " << c.written << " after " << c.sinceMs << " ms";

    // The thread follows it: the same metrics again are not written again
    // within the period, and are once it is over.
    static GatedWriter writer;
    SetEvent(writer.gate);
    std::atomic<unsigned long long> now{1000};
    cli::MetricsFile file(writer.Writer(), "1.0.0", "1.0", [&] { return now.load(); });
    file.Publish(WithFailures(1));
    ASSERT_TRUE(WaitFor([&] { return writer.Written() == 1; }));
    file.Publish(WithFailures(1));
    file.Publish(WithFailures(1));
    Sleep(200);
    EXPECT_EQ(1u, writer.Written()) << "the same text again within the period";
    now += period;
    file.Publish(WithFailures(1));
    EXPECT_TRUE(WaitFor([&] { return writer.Written() == 2; })) << "the same text once the period is over";
}

TEST(MetricsFile, TheFileIsReplacedWholeWithLineFeedsAndNoByteOrderMark) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"tarrow-metrics-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"wdt.prom";
    {
        cli::MetricsFile file(cli::MetricsFile::Replacing(cli::Utf8(path)), "1.0.0", "1.0");
        file.Publish(WithFailures(1));
        file.Publish(WithFailures(2));
    }  // the end writes what was handed over last
    std::string text;
    ASSERT_TRUE(cli::ReadWholeFile(path, text));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(std::string::npos, text.find("tarrow_wdt_refresh_failures_total 2\n"));
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_EQ('#', text[0]) << "no byte order mark";
    EXPECT_EQ('\n', text.back());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        const std::wstring name = found.cFileName;
        EXPECT_TRUE(name == L"." || name == L".." || name == L"wdt.prom") << "no temporary file left: " << cli::Utf8(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);

    // A folder that is not there: the next handover says why.
    cli::MetricsFile missing(cli::MetricsFile::Replacing(cli::Utf8(folder + L"gone\\wdt.prom")), "1.0.0", "1.0");
    missing.Publish(WithFailures(1));
    std::string answer;
    ASSERT_TRUE(WaitFor([&] { return !(answer = missing.Publish(WithFailures(1))).empty(); }));
    EXPECT_NE(std::string::npos, answer.find("gone\\wdt.prom (error 3)")) << answer;
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
