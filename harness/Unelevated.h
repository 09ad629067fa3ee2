// Programs run as this user with the Administrators group for deny only, as
// an administrator's unelevated token has it under UAC: a program without
// administrator rights.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// This user's token with the Administrators group for deny only; null on failure.
HANDLE TokenWithoutAdministrators();

// A program without administrator rights, left running: ended with this
// object when it still runs then.
class UnelevatedProcess {
public:
    // Its standard output and error go to the file `outputPath`, when one is given.
    UnelevatedProcess(const std::wstring &commandLine, const std::wstring &folder,
                      const std::wstring &outputPath = std::wstring());
    ~UnelevatedProcess();
    UnelevatedProcess(const UnelevatedProcess &) = delete;
    UnelevatedProcess &operator=(const UnelevatedProcess &) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    // Its exit code once it ended within `milliseconds`, STILL_ACTIVE when
    // it did not, ~0 when it could not start.
    DWORD Wait(DWORD milliseconds);

private:
    PROCESS_INFORMATION m_process = {};
};

// Runs `commandLine` in `folder` so, to its end: its exit code, STILL_ACTIVE
// when it did not end in time (it is ended then), or ~0 when it could not start.
DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds = 30000);
// The same; `output` gets what it wrote to standard output and error, by
// way of the file "unelevated.out" in `folder`, or "(not started)".
DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, std::string &output,
                    DWORD milliseconds = 30000);

}  // namespace testsupport
