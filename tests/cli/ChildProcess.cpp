/*
 * Starts a program with its standard output and error redirected into two files of its folder, and
 * reads those files back on demand, while it runs or after it has ended. The constructor either
 * leaves a started process or throws; the other methods work on the process handle, which is held
 * until the destructor. WaitForOutput polls by rereading the output file, and Run joins start,
 * wait, kill and collection in one call.
 */
#include "ChildProcess.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace clitest {

namespace {

// The handle has to be inheritable to serve as the child's stream, and the sharing lets ReadText
// open the file while the child still writes to it.
HANDLE CreateInheritableFile(const std::wstring &path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file that cannot be opened reads as empty. Only a '\r' directly before a '\n' is dropped:
// "a\r\nb\rc" becomes "a\nb\rc".
std::string ReadText(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

// Keeps the files of several children in one folder apart: child1.out, then child2.out.
unsigned g_serial;

}  // namespace

ChildProcess::ChildProcess(const std::wstring &folder, const std::wstring &program,
                           const std::wstring &arguments, unsigned long creationFlags) {
    const std::wstring stem = folder + L"child" + std::to_wstring(++g_serial);
    m_outPath = stem + L".out";
    m_errPath = stem + L".err";
    HANDLE out = CreateInheritableFile(m_outPath);
    HANDLE err = CreateInheritableFile(m_errPath);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create output files");

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring commandLine = L"\"" + folder + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(0);
    PROCESS_INFORMATION info = {};
    const BOOL started = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, creationFlags,
                                        nullptr, folder.c_str(), &startup, &info);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) throw std::runtime_error("cannot start the program");
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_id = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
    // Closing the handle alone would leave the process running.
    if (Running()) Kill();
    CloseHandle(m_process);
}

bool ChildProcess::Running() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

bool ChildProcess::WaitForExit(unsigned long milliseconds) {
    return WaitForSingleObject(m_process, milliseconds) == WAIT_OBJECT_0;
}

void ChildProcess::Kill() {
    // A process ended here reports 99 as its exit code.
    TerminateProcess(m_process, 99);
    WaitForSingleObject(m_process, 10000);
}

unsigned long ChildProcess::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return code;
}

std::string ChildProcess::Out() const { return ReadText(m_outPath); }
std::string ChildProcess::Err() const { return ReadText(m_errPath); }

bool ChildProcess::WaitForOutput(const std::string &text, unsigned long milliseconds) const {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        if (Out().find(text) != std::string::npos) return true;
        // The program may have written the text and ended between the two checks, so the file is
        // read once more after its end is seen.
        if (!Running()) return Out().find(text) != std::string::npos;
        if (GetTickCount64() > deadline) return false;
        Sleep(20);
    }
}

Finished Run(const std::wstring &folder, const std::wstring &program, const std::wstring &arguments,
             unsigned long milliseconds) {
    ChildProcess child(folder, program, arguments);
    const bool ended = child.WaitForExit(milliseconds);
    EXPECT_TRUE(ended) << "the program did not end in time";
    // EXPECT_TRUE lets the function go on, so the kill comes before the exit code and files are
    // read.
    if (!ended) child.Kill();
    return Finished{child.ExitCode(), child.Out(), child.Err()};
}

}  // namespace clitest
