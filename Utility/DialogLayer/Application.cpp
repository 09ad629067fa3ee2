#include "Application.h"

#include "ApplicationName.h"

CApplication *CApplication::s_current = nullptr;

namespace {

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
}

}  // namespace

CApplication::CApplication() { s_current = this; }

CApplication::~CApplication() {
    if (s_current == this) s_current = nullptr;
}

int CApplication::Run() {
    m_appName = ApplicationNameFromPath(ModulePath());
    if (!InitInstance()) return 0;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
