/*
 * Starts a program with CreateProcessW and, on request, sends its standard output and error to a
 * temporary file that is read back later. The constructor fills m_process, or leaves it zeroed
 * when the start fails, and Started() tells the two apart. The other methods work on the handles
 * and the file path kept there. Destruction kills a program that is still running before it closes
 * the handles and deletes the file.
 */
#include "ChildProcess.h"

#include <vector>

namespace testsupport {

ChildProcess::ChildProcess(const std::wstring &commandLine, const std::wstring &folder, bool captureOutput) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    HANDLE output = INVALID_HANDLE_VALUE;
    if (captureOutput) {
        wchar_t temp[MAX_PATH], file[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        GetTempFileNameW(temp, L"out", 0, file);
        m_outputPath = file;
        // The child can write to this handle only because it is inheritable and CreateProcessW
        // below is told to inherit, which captureOutput also decides.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        output = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, captureOutput, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &m_process))
        m_process = PROCESS_INFORMATION();
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
}

ChildProcess::~ChildProcess() {
    if (!Started()) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) Kill();
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
    if (!m_outputPath.empty()) DeleteFileW(m_outputPath.c_str());
}

DWORD ChildProcess::Wait(DWORD milliseconds) {
    if (!Started()) return STILL_ACTIVE;
    WaitForSingleObject(m_process.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

void ChildProcess::Kill() {
    TerminateProcess(m_process.hProcess, 1);
    // TerminateProcess returns before the process is gone. Waiting lets it release the output file
    // before the destructor deletes that.
    WaitForSingleObject(m_process.hProcess, 10000);
}

std::string ChildProcess::Output() const {
    std::string text;
    HANDLE file = CreateFileW(m_outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

}  // namespace testsupport
