// A Windows program started by a test. Its standard output and error go to
// files of their own, so nothing blocks on a full pipe.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

struct Finished {
    DWORD exitCode;
    std::string out;  // "\r\n" turned into "\n"
    std::string err;
};

class ChildProcess {
public:
    // Starts commandLine in folder (empty: the current one).
    explicit ChildProcess(const std::wstring &commandLine, const std::wstring &folder = std::wstring(),
                          DWORD creationFlags = 0);
    ~ChildProcess();  // kills it if still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    DWORD Id() const { return m_process.dwProcessId; }
    HANDLE Handle() const { return m_process.hProcess; }
    bool Running() const;
    // Exit code, or STILL_ACTIVE when it did not end within the time.
    DWORD Wait(DWORD milliseconds = 30000);
    bool WaitForExit(DWORD milliseconds) {
        return Started() && WaitForSingleObject(m_process.hProcess, milliseconds) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const;
    void Kill();  // TerminateProcess, as a crash would end it
    std::string Out() const;
    std::string Err() const;
    // Standard output byte for byte: Out() reads CR LF as LF.
    std::string RawOut() const;
    // Waits until standard output holds text; false on time-out or exit without it.
    bool WaitForOutput(const std::string &text, DWORD milliseconds) const;

private:
    PROCESS_INFORMATION m_process = {};
    std::wstring m_outPath;
    std::wstring m_errPath;
};

// Runs to the end; a program still running after the time is killed and fails the test.
Finished Run(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds = 30000);

// "program" arguments, quoted for CreateProcess.
inline std::wstring CommandLine(const std::wstring &program, const std::wstring &arguments) {
    return L"\"" + program + L"\"" + (arguments.empty() ? std::wstring() : L" " + arguments);
}

}  // namespace testsupport
