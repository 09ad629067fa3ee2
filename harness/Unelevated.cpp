/*
 * Starts a program under a restricted copy of this process's token and collects its exit code and,
 * if wanted, its output. The constructor makes the token and then the process, Wait asks for the
 * exit code, and the destructor ends a program that still runs. The RunUnelevated functions join
 * these steps; the one that captures output reads the file only after the process object is gone.
 */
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
    // Passed as a group to disable, Administrators stays in the token but only entries that deny
    // it access still count; those that allow it no longer do.
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    // The one group is the only change asked for: no privileges are deleted and no restricting
    // SIDs are added.
    const BOOL made = CreateRestrictedToken(token, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted);
    FreeSid(administrators);
    CloseHandle(token);
    return made ? restricted : nullptr;
}

UnelevatedProcess::UnelevatedProcess(const std::wstring &commandLine, const std::wstring &folder,
                                     const std::wstring &outputPath) {
    HANDLE restricted = TokenWithoutAdministrators();
    // m_process stays all zero, which Started reports as false.
    if (!restricted) return;
    STARTUPINFOW startup = {sizeof(startup)};
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!outputPath.empty()) {
        // The handle must be inheritable, or the child could not write through it.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        // CREATE_ALWAYS empties the file, so output of an earlier run does not mix with this
        // one's.
        output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    // CreateProcessAsUserW may write into its command line, so it gets a terminated copy of its
    // own.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    // With its output in a file it shares this console: a console of its
    // own would hold the file open past its end.
    if (!CreateProcessAsUserW(restricted, nullptr, writable.data(), nullptr, nullptr, !outputPath.empty(),
                              outputPath.empty() ? CREATE_NO_WINDOW : 0, nullptr, folder.c_str(), &startup,
                              &m_process))
        m_process = PROCESS_INFORMATION();
    // A started child holds its own inherited handle, so closing this one does not cut its output
    // short.
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    CloseHandle(restricted);
}

UnelevatedProcess::~UnelevatedProcess() {
    if (!Started()) return;
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        // TerminateProcess only asks for the end; the wait lets the process really go, and its
        // open files with it.
        WaitForSingleObject(m_process.hProcess, 20000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

DWORD UnelevatedProcess::Wait(DWORD milliseconds) {
    if (!Started()) return ~0ul;
    // Left unchanged when the wait times out, so the caller sees STILL_ACTIVE.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(m_process.hProcess, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds) {
    // The temporary object lives until the whole expression is done, so a program that overran is
    // ended after Wait has given its result.
    return UnelevatedProcess(commandLine, folder).Wait(milliseconds);
}

DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, std::string &output,
                    DWORD milliseconds) {
    const std::wstring outputPath =
        folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + L"unelevated.out";
    DWORD code = ~0ul;
    {
        UnelevatedProcess process(commandLine, folder, outputPath);
        if (!process.Started()) {
            output = "(not started)";
            return code;
        }
        code = process.Wait(milliseconds);
    }  // ended, so that its output is complete
    output.clear();
    HANDLE file = CreateFileW(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // The exit code still counts when the file cannot be opened; the output is then empty.
    if (file == INVALID_HANDLE_VALUE) return code;
    char buffer[4096];
    // At the end of the file ReadFile succeeds with 0 bytes, and that ends the loop.
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) output.append(buffer, read);
    CloseHandle(file);
    return code;
}

}  // namespace testsupport
