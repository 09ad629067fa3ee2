// The keep-alive's log file, written as the run writes it: a log renamed or
// deleted meanwhile gets a new file, and it never grows past its size, with
// one older file beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KeepAlive/Run/KeepAliveReporter.h"
#include "ToolBase/System/WideText.h"

namespace {

std::wstring Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"tarrow-log-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"\\";
    return folder;
}

unsigned long long Size(const std::wstring &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(KeepAliveLog, ReopenedForEachLineMadeWhereItsFolderIsMissingAndKeptBelowItsSize) {
    const std::wstring folder = Folder() + L"new\\";  // neither folder exists yet
    const std::wstring log = folder + L"keep alive.log";
    cli::KeepAliveReporter reporter(cli::Utf8(log), 1024, nullptr);
    std::string error;
    ASSERT_EQ(cli::LogStart::Ready, reporter.Open(false, error)) << error;
    ASSERT_TRUE(Exists(log)) << "the folders were made";

    const std::string line(100, 'x');  // with its time stamp and line end, 122 bytes
    reporter.Report(cli::KeepAliveEvent::Started, line);
    // Renamed, as a log rotation tool does: the next line goes to a new file.
    ASSERT_TRUE(MoveFileExW(log.c_str(), (log + L".old").c_str(), 0));
    reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
    EXPECT_EQ(122u, Size(log)) << "a new file with the one line";
    EXPECT_EQ(122u, Size(log + L".old")) << "the renamed file keeps its line";
    // Deleted: the same.
    ASSERT_TRUE(DeleteFileW(log.c_str()));
    reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
    EXPECT_EQ(122u, Size(log));

    // Nine lines fill 1,098 bytes: the ninth moves the eight before it to FILE.1.
    for (int i = 1; i < 9; ++i) reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
    EXPECT_EQ(8u * 122u, Size(log + L".1"));
    EXPECT_EQ(122u, Size(log));
    for (int i = 0; i < 20; ++i) {
        reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
        EXPECT_LE(Size(log), 1024u);
        EXPECT_LE(Size(log + L".1"), 1024u);
    }

    for (const std::wstring &file : {log, log + L".1", log + L".old"}) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(folder.substr(0, folder.size() - 4).c_str());
}

// What the service's event log would get.
struct EventsSeen : cli::KeepAliveEventSink {
    std::vector<std::pair<cli::KeepAliveEvent, std::string>> events;
    void Report(cli::KeepAliveEvent event, const std::string &line) override { events.push_back({event, line}); }
    size_t Count(cli::KeepAliveEvent event) const {
        size_t count = 0;
        for (const auto &seen : events) count += seen.first == event;
        return count;
    }
};

// A reader that holds the log open without letting it be renamed: it cannot
// be moved to FILE.1, so it starts again from the beginning, said once.
TEST(KeepAliveLog, HeldOpenByAReaderItStartsAgainWithinItsSizeAndSaysSoOnce) {
    const std::wstring folder = Folder();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring log = folder + L"ka.log";
    EventsSeen eventLog;
    cli::KeepAliveReporter reporter(cli::Utf8(log), 1024, &eventLog);
    std::string error;
    ASSERT_EQ(cli::LogStart::Ready, reporter.Open(false, error)) << error;
    HANDLE reader = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);

    const std::string line(100, 'x');  // 122 bytes a line
    for (int i = 0; i < 30; ++i) {
        reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
        EXPECT_LE(Size(log), 1024u) << "line " << i;
    }
    EXPECT_FALSE(Exists(log + L".1"));
    EXPECT_EQ(1u, eventLog.Count(cli::KeepAliveEvent::LogNotRotated)) << "said once";
    for (const auto &seen : eventLog.events)
        if (seen.first == cli::KeepAliveEvent::LogNotRotated)
            EXPECT_NE(std::string::npos, seen.second.find("it starts again from the beginning instead")) << seen.second;

    // Let go: the next rotation works again.
    CloseHandle(reader);
    for (int i = 0; i < 10; ++i) reporter.Report(cli::KeepAliveEvent::ChecksPassing, line);
    EXPECT_TRUE(Exists(log + L".1"));
    EXPECT_LE(Size(log), 1024u);
    EXPECT_EQ(1u, eventLog.Count(cli::KeepAliveEvent::LogNotRotated));

    for (const std::wstring &file : {log, log + L".1"}) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A log that stops taking lines mid-run (here: held open by a program that
// shares it with nobody) is said once, tried again with each line, and said
// once when it takes them again; nothing is lost meanwhile.
TEST(KeepAliveLog, ALogThatStopsTakingLinesIsSaidOnceAndAgainWhenItWorks) {
    const std::wstring folder = Folder();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring log = folder + L"ka.log";
    EventsSeen eventLog;
    cli::KeepAliveReporter reporter(cli::Utf8(log), 0, &eventLog);
    std::string error;
    ASSERT_EQ(cli::LogStart::Ready, reporter.Open(false, error)) << error;
    reporter.Report(cli::KeepAliveEvent::Started, "first");

    HANDLE holder = CreateFileW(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    for (int i = 0; i < 3; ++i) reporter.Report(cli::KeepAliveEvent::ChecksPassing, "while held");
    EXPECT_EQ(1u, eventLog.Count(cli::KeepAliveEvent::LogUnavailable)) << "said once";
    EXPECT_EQ(0u, eventLog.Count(cli::KeepAliveEvent::LogWorks));
    CloseHandle(holder);

    reporter.Report(cli::KeepAliveEvent::ChecksPassing, "after");
    reporter.Report(cli::KeepAliveEvent::ChecksPassing, "after again");
    EXPECT_EQ(1u, eventLog.Count(cli::KeepAliveEvent::LogUnavailable));
    EXPECT_EQ(1u, eventLog.Count(cli::KeepAliveEvent::LogWorks)) << "said once";
    std::string text(4096, '\0');
    HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    EXPECT_EQ(std::string::npos, text.find("while held")) << text;
    const size_t works = text.find("takes events again");
    EXPECT_NE(std::string::npos, works) << text;
    EXPECT_LT(works, text.find("after")) << "said before the first line it takes\n" << text;

    DeleteFileW(log.c_str());
    RemoveDirectoryW(folder.c_str());
}

// An event log that fails from its second event on: why, once, for the
// reporter to say elsewhere.
struct FailingEventLog : EventsSeen {
    bool failed = false, taken = false;
    void Report(cli::KeepAliveEvent event, const std::string &line) override {
        EventsSeen::Report(event, line);
        failed = events.size() > 1;
    }
    bool TakeFirstFailure(std::string &why) override {
        if (!failed || taken) return false;
        taken = true;
        why = "the event log refused an event (Windows error 1502)";
        return true;
    }
};

// A service without a working event log would otherwise tell nobody: its
// failure is said once on the log, never to the event log itself, and kept
// for the owner page.
TEST(KeepAliveLog, AnEventLogThatFailsIsSaidOnceOnTheLogAndKeptForStatus) {
    const std::wstring folder = Folder();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring log = folder + L"ka.log";
    FailingEventLog eventLog;
    cli::KeepAliveReporter reporter(cli::Utf8(log), 0, &eventLog);
    std::string error;
    ASSERT_EQ(cli::LogStart::Ready, reporter.Open(false, error)) << error;
    reporter.Report(cli::KeepAliveEvent::Started, "first");
    EXPECT_EQ("", reporter.ExtraSinkProblem());
    for (int i = 0; i < 3; ++i) reporter.Report(cli::KeepAliveEvent::ChecksPassing, "later");
    EXPECT_EQ("the event log refused an event (Windows error 1502)", reporter.ExtraSinkProblem());
    EXPECT_EQ(0u, eventLog.Count(cli::KeepAliveEvent::EventLogUnavailable)) << "not to the log that failed";

    std::string text(4096, '\0');
    HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    const std::string said = "the event log refused an event (Windows error 1502); events go to the log file only";
    const size_t at = text.find(said);
    EXPECT_NE(std::string::npos, at) << text;
    EXPECT_EQ(std::string::npos, text.find(said, at + 1)) << "said once\n" << text;

    DeleteFileW(log.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
