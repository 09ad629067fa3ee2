/*
 * Runs a helper program with a window and steers it through three named events, whose shared
 * prefix goes on its command line. The events are created before the process starts, so the names
 * exist by the time it runs.
 */
#include "WindowApplication.h"

#include "CaseFolder.h"
#include "WaitUntil.h"

namespace testsupport {

namespace {

std::wstring EventsName() {
    static LONG made = 0;
    // Process id and counter keep names apart between processes and objects: the second object of
    // process 4120 gets TarrowWindowHelper.4120.2.
    return L"TarrowWindowHelper." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(InterlockedIncrement(&made));
}

struct Search {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    Search &search = *reinterpret_cast<Search *>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search.processId && IsWindowVisible(window)) {
        search.found = true;
        // One hit is enough. Stopping makes EnumWindows itself return FALSE, so the caller reads
        // `found` instead.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring PlaceWindowHelper(const std::wstring &folder, const std::wstring &imageName) {
    // Joined as they stand, so `folder` must end with a backslash.
    const std::wstring path = folder + imageName;
    CopyFileW((BinFolder() + kWindowHelperFileName).c_str(), path.c_str(), FALSE);
    return path;
}

WindowApplication::WindowApplication(const std::wstring &program, const std::wstring &title) {
    const std::wstring events = EventsName();
    // Auto-reset and unsignalled at first: each signal releases one wait, so hanging and answering
    // can be repeated.
    m_hang = CreateEventW(nullptr, FALSE, FALSE, (events + L".hang").c_str());
    m_answer = CreateEventW(nullptr, FALSE, FALSE, (events + L".answer").c_str());
    m_hung = CreateEventW(nullptr, FALSE, FALSE, (events + L".hung").c_str());
    m_process = std::make_unique<ChildProcess>(
        CommandLine(program, title.empty() ? L"nowindow" : L"window \"" + title + L"\" " + events));
}

WindowApplication::~WindowApplication() {
    m_process.reset();  // killed first: a hung one waits for nothing more
    CloseHandle(m_hang);
    CloseHandle(m_answer);
    CloseHandle(m_hung);
}

bool WindowApplication::WaitForWindow(DWORD milliseconds) const {
    return WaitUntil(
        [this] {
            // Made afresh for each poll, so every attempt looks at the windows of that moment.
            Search search = {m_process->Id(), false};
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
            return search.found;
        },
        milliseconds);
}

}  // namespace testsupport
