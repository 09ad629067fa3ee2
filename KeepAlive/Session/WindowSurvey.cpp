#include "KeepAlive/Session/WindowSurvey.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "KeepAlive/Checks/ProcessList.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

struct Candidates {
    std::vector<DWORD> processes;  // the program's, in this session
    std::vector<HWND> windows;
};

bool IsCandidate(const Candidates &candidates, DWORD processId) {
    return std::find(candidates.processes.begin(), candidates.processes.end(), processId) !=
           candidates.processes.end();
}

// Visible, top-level and unowned: the windows a user sees as the program's
// own; dialogs they own answer on the same thread.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    Candidates &candidates = *reinterpret_cast<Candidates *>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (IsCandidate(candidates, processId) && IsWindowVisible(window) && !GetWindow(window, GW_OWNER))
        candidates.windows.push_back(window);
    return TRUE;
}

std::string TitleOf(HWND window) {
    // Read from the window's own record: asking the window would wait on a hung one.
    wchar_t title[256] = L"";
    InternalGetWindowText(window, title, static_cast<int>(sizeof title / sizeof title[0]));
    return Utf8(title);
}

WindowFinding NotAnswering(HWND window, WindowState state) {
    WindowFinding finding;
    finding.state = state;
    GetWindowThreadProcessId(window, &finding.processId);
    finding.title = TitleOf(window);
    return finding;
}

}  // namespace

WindowFinding SurveyWindows(const std::wstring &imageName, unsigned long timeoutMs) {
    WindowFinding finding;
    std::vector<RunningProcess> running;
    if (!ListRunningProcesses(running, finding.error)) {
        finding.state = WindowState::Unlisted;
        return finding;
    }
    DWORD ownSession = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
    Candidates candidates;
    for (const RunningProcess &process : running) {
        DWORD session = 0;
        if (CompareStringOrdinal(process.imageName.c_str(), static_cast<int>(process.imageName.size()),
                                 imageName.c_str(), static_cast<int>(imageName.size()), TRUE) == CSTR_EQUAL &&
            ProcessIdToSessionId(process.id, &session) && session == ownSession)
            candidates.processes.push_back(process.id);
    }
    if (candidates.processes.empty()) {
        finding.state = WindowState::NotRunning;
        return finding;
    }
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&candidates));
    if (candidates.windows.empty()) {
        finding.state = WindowState::NoWindow;
        return finding;
    }
    const ULONGLONG deadline = GetTickCount64() + (timeoutMs ? timeoutMs : 1);
    for (HWND window : candidates.windows) {
        if (IsHungAppWindow(window)) return NotAnswering(window, WindowState::Hung);
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return NotAnswering(window, WindowState::TimedOut);
        DWORD_PTR result = 0;
        // Never a wait of 0: SendMessageTimeout would wait for ever.
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                static_cast<UINT>(deadline - now), &result))
            continue;
        if (!IsWindow(window)) continue;  // closed meanwhile: nothing left to answer
        // Windows tells a hung window apart at once (SMTO_ABORTIFHUNG).
        return NotAnswering(window, IsHungAppWindow(window) ? WindowState::Hung : WindowState::TimedOut);
    }
    return finding;
}

}  // namespace cli
