#include "Unelevated.h"

#include <vector>

namespace testsupport {

HANDLE TokenWithoutAdministrators() {
    HANDLE token = nullptr, restricted = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token)) return nullptr;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                             &administrators);
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    const BOOL made = CreateRestrictedToken(token, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted);
    FreeSid(administrators);
    CloseHandle(token);
    return made ? restricted : nullptr;
}

DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds) {
    HANDLE restricted = TokenWithoutAdministrators();
    if (!restricted) return ~0ul;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    const BOOL started = CreateProcessAsUserW(restricted, nullptr, writable.data(), nullptr, nullptr, FALSE,
                                              CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &process);
    CloseHandle(restricted);
    if (!started) return ~0ul;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace testsupport
