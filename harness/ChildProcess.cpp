/*
 * Starts a Windows program with its standard output and error sent to two temporary files, and
 * reads those files back as text on request. The constructor makes the files and then the process;
 * the destructor ends a process that still runs before it deletes the files. Each read opens its
 * file afresh, so output can be looked at while the program runs as well as after its end. Run()
 * puts these steps together for a program expected to finish by itself.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <vector>

#include "WaitUntil.h"

namespace testsupport {

namespace {

// With 0 as the unique number, GetTempFileNameW creates the empty file as well as naming it, so a
// later call can't get the same name.
std::wstring TempFile(const wchar_t *prefix) {
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, prefix, 0, file);
    return file;
}

HANDLE CreateInheritableFile(const std::wstring &path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadText(const std::wstring &path, bool raw = false) {
    // The child may still hold the file open for writing, so this open has to share write access
    // or it would fail while the child runs.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    if (raw) return text;
    std::string lines;
    // Drops a CR only when an LF follows: "a\r\nb\rc" becomes "a\nb\rc".
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring &commandLine, const std::wstring &folder, DWORD creationFlags)
    : m_outPath(TempFile(L"out")), m_errPath(TempFile(L"err")) {
    HANDLE out = CreateInheritableFile(m_outPath);
    HANDLE err = CreateInheritableFile(m_errPath);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    // CreateProcessW may write into its command line, so it gets a terminated copy of its own.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &m_process))
        m_process = PROCESS_INFORMATION();
    // The child has inherited its own handles by now; these copies are closed whether or not the
    // start succeeded.
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
}

ChildProcess::~ChildProcess() {
    if (Started()) {
        if (Running()) Kill();
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    DeleteFileW(m_outPath.c_str());
    DeleteFileW(m_errPath.c_str());
}

bool ChildProcess::Running() const {
    return Started() && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::Wait(DWORD milliseconds) {
    if (!Started()) return STILL_ACTIVE;
    // The result of the wait isn't needed: after a time-out ExitCode() still gives STILL_ACTIVE.
    WaitForSingleObject(m_process.hProcess, milliseconds);
    return ExitCode();
}

DWORD ChildProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (Started()) GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

void ChildProcess::Kill() {
    TerminateProcess(m_process.hProcess, 99);
    // TerminateProcess only asks for the end, so this waits up to ten seconds for the process to
    // be gone.
    WaitForSingleObject(m_process.hProcess, 10000);
}

std::string ChildProcess::Out() const { return ReadText(m_outPath); }
std::string ChildProcess::Err() const { return ReadText(m_errPath); }
std::string ChildProcess::RawOut() const { return ReadText(m_outPath, true); }

bool ChildProcess::WaitForOutput(const std::string &text, DWORD milliseconds) const {
    const auto printed = [&] { return Out().find(text) != std::string::npos; };
    WaitUntil([&] { return printed() || !Running(); }, milliseconds);
    // Looks once more, because the program may print the text and exit between the two checks of
    // the condition above.
    return printed();
}

Finished Run(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds) {
    ChildProcess child(commandLine, folder);
    EXPECT_TRUE(child.Started()) << "the program did not start";
    const bool ended = child.WaitForExit(milliseconds);
    EXPECT_TRUE(ended) << "the program did not end in time";
    // After Kill() the exit code below reads 99 instead of STILL_ACTIVE.
    if (!ended) child.Kill();
    return Finished{child.ExitCode(), child.Out(), child.Err()};
}

}  // namespace testsupport
