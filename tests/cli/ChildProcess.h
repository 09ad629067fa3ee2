// A program of the case folder started with arguments, its standard output
// and error going to files of the folder, so nothing blocks on a full pipe.
#pragma once

#include <stdint.h>

#include <string>

namespace clitest {

struct Finished {
    unsigned long exitCode;
    std::string out;  // "\r\n" turned into "\n"
    std::string err;
};

class ChildProcess {
public:
    // Starts `program` (a file of `folder`) with `arguments` in `folder`.
    ChildProcess(const std::wstring &folder, const std::wstring &program, const std::wstring &arguments,
                 unsigned long creationFlags = 0);
    ~ChildProcess();  // kills it if still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    uint32_t Id() const { return m_id; }
    bool Running() const;
    // False when it has not ended within the time.
    bool WaitForExit(unsigned long milliseconds);
    void Kill();  // TerminateProcess, as a crash would end it
    unsigned long ExitCode() const;
    std::string Out() const;
    std::string Err() const;
    // Waits until standard output holds `text`; false on time-out or exit without it.
    bool WaitForOutput(const std::string &text, unsigned long milliseconds) const;

private:
    void *m_process = nullptr;
    uint32_t m_id = 0;
    std::wstring m_outPath;
    std::wstring m_errPath;
};

// Runs to the end (at most `milliseconds`); a program still running then is killed and fails the test.
Finished Run(const std::wstring &folder, const std::wstring &program, const std::wstring &arguments,
             unsigned long milliseconds = 30000);

}  // namespace clitest
