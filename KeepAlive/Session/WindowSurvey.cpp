/*
 * Finds a program's windows and asks them for an answer under one shared deadline. Look lists the
 * desktop's shown windows, then has Meet match their owner processes against handles and paths
 * remembered from earlier looks. If an owner could not be identified, or no window matched, it
 * falls back to the system's process list and picks the windows again by process id. The chosen
 * windows are then probed one after another, and the first that fails ends the look. The
 * remembered processes change during a look, so calls on one instance must not overlap.
 */
#include "KeepAlive/Session/WindowSurvey.h"

#include <windows.h>

#include <algorithm>

#include "KeepAlive/Checks/ProcessList.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

struct ShownWindow {
    HWND window;
    DWORD processId;
};

// Visible, top-level and unowned: the windows a user sees as a program's
// own; dialogs they own answer on the same thread.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    std::vector<ShownWindow> &shown = *reinterpret_cast<std::vector<ShownWindow> *>(parameter);
    if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        shown.push_back({window, processId});
    }
    // TRUE goes on to the next window; FALSE would end the listing early.
    return TRUE;
}

std::string TitleOf(HWND window) {
    // Read from the window's own record: asking the window would wait on a hung one.
    wchar_t title[256] = L"";
    InternalGetWindowText(window, title, static_cast<int>(sizeof title / sizeof title[0]));
    return Utf8(title);
}

WindowFinding NotAnswering(const ShownWindow &shown, WindowState state) {
    WindowFinding finding;
    finding.state = state;
    finding.processId = shown.processId;
    finding.title = TitleOf(shown.window);
    return finding;
}

WindowFinding Found(WindowState state, unsigned long error = 0) {
    WindowFinding finding;
    finding.state = state;
    finding.error = error;
    return finding;
}

}  // namespace

WindowSurvey::~WindowSurvey() {
    for (const Known &known : m_known) CloseHandle(known.process);
}

void WindowSurvey::ForgetEnded() {
    m_known.erase(std::remove_if(m_known.begin(), m_known.end(),
                                 [](const Known &known) {
                                     // Anything but a time-out, a failed wait included, drops the
                                     // entry. Once the handle is closed the system may reuse the
                                     // id, so the entry must go with it.
                                     if (WaitForSingleObject(known.process, 0) == WAIT_TIMEOUT) return false;
                                     CloseHandle(known.process);
                                     return true;
                                 }),
                  m_known.end());
}

// The return value says whether the process could be identified, and only then is matches set; a
// process of another program gives true with matches false.
bool WindowSurvey::Meet(unsigned long processId, const ProgramMatch &program, bool &matches) {
    for (const Known &known : m_known)
        if (known.id == processId) {
            matches = program.RunsImage(known.imagePath);
            return true;
        }
    // SYNCHRONIZE is for the wait in ForgetEnded; the limited right is enough to read the image
    // path.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    wchar_t path[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(sizeof path / sizeof path[0]);
    if (!QueryFullProcessImageNameW(process, 0, path, &length)) {
        // Not kept: asked again next time.
        CloseHandle(process);
        return false;
    }
    m_known.push_back({processId, process, std::wstring(path, length)});
    matches = program.RunsImage(m_known.back().imagePath);
    return true;
}

WindowFinding WindowSurvey::Look(const std::wstring &programName, unsigned long timeoutMs) {
    const ProgramMatch program(programName);
    // One deadline for all windows: with 2000 ms, a first window that answers after 1500 leaves
    // 500 for the next.
    const ULONGLONG deadline = GetTickCount64() + (timeoutMs ? timeoutMs : 1);
    ForgetEnded();
    std::vector<ShownWindow> shown;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&shown));
    std::vector<ShownWindow> windows;  // the program's
    bool unknown = false;
    for (const ShownWindow &window : shown) {
        bool matches = false;
        if (!Meet(window.processId, program, matches)) unknown = true;
        else if (matches) windows.push_back(window);
    }
    // The system's list names what could not be opened, and tells a program
    // without a window from one that does not run.
    if (unknown || windows.empty()) {
        std::vector<RunningProcess> running;
        unsigned long error = 0;
        if (!ListRunningProcesses(running, error)) return Found(WindowState::Unlisted, error);
        DWORD ownSession = 0;
        ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
        std::vector<DWORD> ids;
        for (const RunningProcess &process : running) {
            DWORD session = 0;
            // The name goes first, so the other tests run only for processes it fits; one whose
            // session cannot be read is left out.
            if (program.ImageMatches(process.imageName) && ProcessIdToSessionId(process.id, &session) &&
                session == ownSession && program.Runs(process.id))
                ids.push_back(process.id);
        }
        if (ids.empty()) return Found(WindowState::NotRunning);
        // Starts over, since ids can also hold processes already matched through Meet; adding to
        // the earlier matches would list their windows twice.
        windows.clear();
        for (const ShownWindow &window : shown)
            if (std::find(ids.begin(), ids.end(), window.processId) != ids.end()) windows.push_back(window);
        if (windows.empty()) return Found(WindowState::NoWindow);
    }
    for (const ShownWindow &window : windows) {
        if (IsHungAppWindow(window.window)) return NotAnswering(window, WindowState::Hung);
        const ULONGLONG now = GetTickCount64();
        // Also keeps the unsigned subtraction below from wrapping and the wait from being 0.
        if (now >= deadline) return NotAnswering(window, WindowState::TimedOut);
        DWORD_PTR result = 0;
        // Never a wait of 0: SendMessageTimeout would wait for ever.
        if (SendMessageTimeoutW(window.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                static_cast<UINT>(deadline - now), &result))
            continue;
        if (!IsWindow(window.window)) continue;  // closed meanwhile: nothing left to answer
        // Windows tells a hung window apart at once (SMTO_ABORTIFHUNG).
        return NotAnswering(window, IsHungAppWindow(window.window) ? WindowState::Hung : WindowState::TimedOut);
    }
    // Reached when each chosen window answered or closed during its wait.
    return Found(WindowState::Answering);
}

WindowFinding SurveyWindows(const std::wstring &program, unsigned long timeoutMs) {
    WindowSurvey survey;
    return survey.Look(program, timeoutMs);
}

}  // namespace cli
