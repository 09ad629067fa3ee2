// The heartbeat check on real files, its time on a clock moved by hand: a
// file is fresh while its time stamp keeps changing, whatever the stamp says.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeepAlive/Checks/HeartbeatCheck.h"
#include "../Core/FakeSeams.h"
#include "ToolBase/System/WideText.h"

namespace {

// A folder of its own under the temporary folder, removed afterwards.
class Folder {
public:
    Folder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"tarrow-heartbeat-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount64()) + L"\\";
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~Folder() {
        for (const std::wstring &file : m_files) DeleteFileW(file.c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    std::wstring File(const std::wstring &name) {
        m_files.push_back(m_path + name);
        return m_path + name;
    }

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
};

// Writes the file and sets its last-write time `offsetSeconds` from now on
// the wall clock: what an application, or a clock that jumped, leaves.
void Touch(const std::wstring &path, long long offsetSeconds) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER when;
    when.LowPart = now.dwLowDateTime;
    when.HighPart = now.dwHighDateTime;
    when.QuadPart += static_cast<ULONGLONG>(offsetSeconds * 10000000ll);
    // Each touch a distinct stamp, as a file system with coarse times would not always give.
    static ULONGLONG nudge = 0;
    when.QuadPart += ++nudge;
    FILETIME stamp = {when.LowPart, when.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
    CloseHandle(file);
}

struct Step {
    unsigned long long advanceMs;  // on the monotonic clock, before the round
    enum { Nothing, Touch, TouchHourAhead, TouchHourBack, Remove } action;
    cli::CheckVerdict verdict;
    const char *reason;  // part of it, when failing
};

struct Story {
    const char *name;
    std::vector<Step> steps;
};

TEST(HeartbeatCheck, FreshnessFollowsChangesOnTheMonotonicClockNotTheStamp) {
    using cli::CheckVerdict;
    const CheckVerdict pass = CheckVerdict::Passing, fail = CheckVerdict::Failing;
    const Story stories[] = {
        {"present at the start counts as written then, then goes stale",
         {{0, Step::Touch, pass, ""}, {60000, Step::Nothing, pass, ""}, {1000, Step::Nothing, fail, "is 61 s old, largest age 60 s"}}},
        {"a stamp an hour ahead or behind, changing, stays fresh",
         {{0, Step::TouchHourAhead, pass, ""}, {50000, Step::TouchHourBack, pass, ""},
          {50000, Step::TouchHourAhead, pass, ""}, {50000, Step::Touch, pass, ""}, {50000, Step::Nothing, pass, ""}}},
        {"a stamp an hour ahead that stops changing goes stale within the age",
         {{0, Step::TouchHourAhead, pass, ""}, {30000, Step::Nothing, pass, ""}, {31000, Step::Nothing, fail, "is 61 s old"}}},
        {"a stamp an hour back, rewritten, is fresh at once",
         {{0, Step::Touch, pass, ""}, {70000, Step::Nothing, fail, "is 70 s old"}, {0, Step::TouchHourBack, pass, ""}}},
        {"missing fails, and counts as written when it is back",
         {{0, Step::Remove, fail, "is missing"}, {90000, Step::Touch, pass, ""}, {60000, Step::Nothing, pass, ""},
          {1, Step::Nothing, fail, "old"}}},
    };
    for (const Story &story : stories) {
        SCOPED_TRACE(story.name);
        Folder folder;
        const std::wstring path = folder.File(L"\u5fc3\u8df3");  // a name outside any ANSI code page
        fakes::FakeClock clock;
        cli::HeartbeatCheck check(cli::Utf8(path), 60, clock);
        for (size_t i = 0; i < story.steps.size(); ++i) {
            const Step &step = story.steps[i];
            SCOPED_TRACE(i);
            clock.Advance(step.advanceMs);
            switch (step.action) {
            case Step::Touch: Touch(path, 0); break;
            case Step::TouchHourAhead: Touch(path, 3600); break;
            case Step::TouchHourBack: Touch(path, -3600); break;
            case Step::Remove: DeleteFileW(path.c_str()); break;
            case Step::Nothing: break;
            }
            const cli::CheckResult result = check.Run();
            EXPECT_EQ(step.verdict, result.verdict) << result.reason;
            EXPECT_NE(std::string::npos, result.reason.find(step.reason)) << result.reason;
        }
    }
}

}  // namespace
