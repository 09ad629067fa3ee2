// A Windows program started by a test, with its exit code and output.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

class ChildProcess {
public:
    // Starts commandLine in folder (empty: the current one). Standard output
    // and error are captured to a file when captureOutput is set.
    ChildProcess(const std::wstring &commandLine, const std::wstring &folder = std::wstring(),
                 bool captureOutput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    DWORD Id() const { return m_process.dwProcessId; }
    HANDLE Handle() const { return m_process.hProcess; }
    // Exit code, or STILL_ACTIVE when it did not end within the time.
    DWORD Wait(DWORD milliseconds = 30000);
    void Kill();
    std::string Output() const;  // what it wrote, once it has ended

private:
    PROCESS_INFORMATION m_process = {};
    std::wstring m_outputPath;
};

}  // namespace testsupport
