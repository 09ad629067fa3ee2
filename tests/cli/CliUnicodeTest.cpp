// Names outside every ANSI code page, end to end: a heartbeat file and a log
// named in Chinese, given on the command line as UTF-16, watched through the
// wide API and written to the log as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ChipModel.h"
#include "CliCase.h"
#include "PortTrace.h"

namespace clitest {
namespace {

// Starts a keep-alive on a heartbeat file that a background thread rewrites every 300 ms, then
// reads its log back. The test waits on the board's trace, where the process's counter writes show
// the rounds, stops the process with a second command, and judges the log once it has exited.
// Paths stay UTF-16 until Utf8 turns the heartbeat's into the bytes expected in the log.
std::string Utf8(const std::wstring &text) {
    // The length counts the ending zero: two characters of three bytes each give 7, so the string
    // holds 6. A failed call returns 0 and leaves the string empty.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string ReadAll(const std::wstring &path) {
    // Sharing writes lets the log open while the keep-alive may still hold it, as in the failure
    // message below.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

class CliUnicode : public CliCase {};

TEST_F(CliUnicode, AHeartbeatFileAndALogNamedInChineseWork) {
    const std::wstring heartbeat = folder->File(L"\u5fc3\u8df3");  // 心跳
    const std::wstring log = folder->File(L"\u65e5\u5fd7.log");     // 日志.log
    std::atomic<bool> writing(true);
    std::thread application([&] {
        while (writing) {
            HANDLE file = CreateFileW(heartbeat.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                DWORD written = 0;
                WriteFile(file, "alive", 5, &written, nullptr);
                CloseHandle(file);
            }
            Sleep(300);
        }
    });
    std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive --timeout 7 --interval 1 --heartbeat-file \"" +
                                                       heartbeat + L"\" --heartbeat-age 3 --log \"" + log + L"\"");
    // Five rounds, each fed: the file was found and seen changing.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (testsupport::RegisterWrites(board->Trace(), chip::kCounterRegister, keepAlive->Id()).size() < 6 && GetTickCount64() < deadline)
        Sleep(100);
    // An EXPECT, since leaving the test before the join would destroy a joinable std::thread,
    // which ends the whole test program.
    EXPECT_GE(testsupport::RegisterWrites(board->Trace(), chip::kCounterRegister, keepAlive->Id()).size(), 6u) << ReadAll(log);
    EXPECT_EQ(0u, Cli(L"keepalive stop").exitCode);
    // The heartbeat goes on until the stop command has returned; ended earlier, its age could pass
    // 3 s and log a failing check.
    writing = false;
    application.join();
    ASSERT_TRUE(keepAlive->WaitForExit(20000));

    const std::string text = ReadAll(log);
    EXPECT_NE(std::string::npos, text.find("heartbeat " + Utf8(heartbeat) + " within 3 s")) << text;
    EXPECT_EQ(std::string::npos, text.find("check failing")) << text;
    EXPECT_EQ(std::string::npos, text.find("missing")) << text;
}

}  // namespace
}  // namespace clitest
