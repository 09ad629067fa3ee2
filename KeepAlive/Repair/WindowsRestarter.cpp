/*
 * Restarts the machine by enabling the shutdown privilege in the process token and then asking
 * Windows for a forced restart; a refusal comes back as text.
 */
#include "KeepAlive/Repair/WindowsRestarter.h"

#include <windows.h>
#include <reason.h>

#include <vector>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

// Held by administrators and, on workstations, by users; off until enabled.
void EnableShutdownPrivilege() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return;
    Handle token(raw);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // A failure here is not reported: without the privilege InitiateShutdownW refuses, and Restart
    // returns that error as the reason.
    if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

class WindowsRestarter : public Restarter {
public:
    bool Restart(const std::string &message, std::string &why) override {
        EnableShutdownPrivilege();
        const std::wstring wide = Wide(message);
        // InitiateShutdownW takes a pointer to writable text, so the message is copied and given
        // its own terminator.
        std::vector<wchar_t> text(wide.begin(), wide.end());
        text.push_back(L'\0');
        // The 0 is the grace period, so no delay is asked for. The error code is the return value
        // itself, not GetLastError.
        const DWORD result =
            InitiateShutdownW(nullptr, text.data(), 0, SHUTDOWN_RESTART | SHUTDOWN_FORCE_OTHERS | SHUTDOWN_FORCE_SELF,
                              SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_HUNG);
        if (result == ERROR_SUCCESS) return true;
        why = WindowsErrorText(result);
        return false;
    }
};

}  // namespace

std::unique_ptr<Restarter> MakeWindowsRestarter() { return std::make_unique<WindowsRestarter>(); }

}  // namespace cli
