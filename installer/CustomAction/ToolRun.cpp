/*
 * Runs a command line with both output streams on one pipe, waits for it within the limit, then
 * empties the pipe into the result. The pipe is read only after the process has ended, so
 * kPipeBytes has to hold all it writes; a child that fills the buffer blocks until the limit ends
 * it. If the pipe or the process cannot be created, started stays false and error says why.
 */
#include "ToolRun.h"

#include <windows.h>

#include <vector>

namespace installer {

namespace {

const DWORD kPipeBytes = 64 * 1024;

std::string Drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
}

}  // namespace

ToolRun RunTool(const std::wstring &commandLine, unsigned long timeoutMs) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, kPipeBytes)) {
        run.error = GetLastError();
        return run;
    }
    // Both ends were created inheritable; the child is to get the write end alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may change the command line in place, so it gets a writable, terminated copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    run.started = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process) != FALSE;
    if (!run.started) run.error = GetLastError();
    // Only the child holds the write end now: reading ends when it does.
    CloseHandle(writeEnd);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);

    if (run.started) {
        run.finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
        if (!run.finished) {
            TerminateProcess(process.hProcess, ERROR_TIMEOUT);
            // Termination is asynchronous: without this wait the exit code could still read as
            // STILL_ACTIVE.
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = code;
        run.output = Drain(readEnd);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return run;
}

}  // namespace installer
