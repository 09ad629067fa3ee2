/*
 * Keeps track of the current application object and runs its startup, then the message loop.
 */
#include "Application.h"

CApplication *CApplication::s_current = nullptr;

CApplication::CApplication() { s_current = this; }

CApplication::~CApplication() {
    if (s_current == this) s_current = nullptr;
}

int CApplication::Run(const std::wstring &appName) {
    m_appName = appName;
    if (!InitInstance()) return 0;

    MSG message;
    // Zero means WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
