// An application with a real window, for the window checks, that stops
// taking messages when the test tells it to and takes them again after:
//   window_helper window TITLE EVENTS   shows a window titled TITLE; on the
//                                       event EVENTS.hang its thread stops
//                                       taking messages, says so with
//                                       EVENTS.hung, until EVENTS.answer
//   window_helper nowindow              runs with no window until killed
// The events are auto-reset; either side may make them first.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int ShowWindowUntilKilled(const wchar_t *title, const std::wstring &events) {
    HANDLE hang = CreateEventW(nullptr, FALSE, FALSE, (events + L".hang").c_str());
    HANDLE answer = CreateEventW(nullptr, FALSE, FALSE, (events + L".answer").c_str());
    HANDLE hung = CreateEventW(nullptr, FALSE, FALSE, (events + L".hung").c_str());
    if (!hang || !answer || !hung) return 3;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarrowWindowHelper";
    if (!RegisterClassW(&windowClass)) return 3;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 10, 10, 300, 120, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 3;
    ShowWindow(window, SW_SHOW);
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &hang, FALSE, INFINITE, QS_ALLINPUT);
        // Hung: the thread waits without looking at its messages.
        if (woke == WAIT_OBJECT_0) SignalObjectAndWait(hung, answer, INFINITE, FALSE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc == 4 && wcscmp(argv[1], L"window") == 0) return ShowWindowUntilKilled(argv[2], argv[3]);
    if (argc == 2 && wcscmp(argv[1], L"nowindow") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    fprintf(stderr, "usage: window_helper window TITLE EVENTS | nowindow\n");
    return 2;
}
