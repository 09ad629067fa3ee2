// The keep-alive's log file, written as the run writes it: a log renamed or
// deleted meanwhile gets a new file, and it never grows past its size, with
// one older file beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "KeepAlive/Run/KeepAliveReporter.h"
#include "System/WideText.h"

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
    ASSERT_TRUE(reporter.Open(error)) << error;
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

}  // namespace
