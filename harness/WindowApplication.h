// The application whose windows the window checks watch: the window helper
// (tests/cli/WindowHelper) run under an image name of the case's own, so
// that no other test's programs share it, with a real window on the test
// display that stops taking messages when told and takes them again after.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace testsupport {

const wchar_t kWindowHelperFileName[] = L"window_helper.exe";

// Copies the helper from the bin folder into `folder` as `imageName`; its path.
std::wstring PlaceWindowHelper(const std::wstring &folder, const std::wstring &imageName);

class WindowApplication {
public:
    // A window titled `title`; an empty title: no window at all.
    WindowApplication(const std::wstring &program, const std::wstring &title);
    ~WindowApplication();
    WindowApplication(const WindowApplication &) = delete;
    WindowApplication &operator=(const WindowApplication &) = delete;

    DWORD Id() const { return m_process->Id(); }
    ChildProcess &Process() { return *m_process; }
    // Its window is there and visible.
    bool WaitForWindow(DWORD milliseconds = 20000) const;
    // Its thread stops taking messages, and takes them again. Hang returns
    // once the thread has stopped.
    bool Hang() { return SignalObjectAndWait(m_hang, m_hung, 10000, FALSE) == WAIT_OBJECT_0; }
    void Answer() { SetEvent(m_answer); }

private:
    std::unique_ptr<ChildProcess> m_process;
    HANDLE m_hang;
    HANDLE m_answer;
    HANDLE m_hung;
};

}  // namespace testsupport
