// A test case with its own folder holding the tool, the library and the
// simulated provider, and its own board on the manual clock: the chip counts
// only when the test advances it.
#pragma once

#include <memory>
#include <string>

#include "BoardCase.h"
#include "ChildProcess.h"

namespace clitest {

using testsupport::ChildProcess;
using testsupport::Finished;

const wchar_t kCliFileName[] = L"Tarrow_WDT_Cli.exe";
// How long a case waits for the program to do what it should.
const unsigned long kWaitMs = 20000;
// What the keep-alive's health checks watch (tests/cli/CheckHelper).
const wchar_t kCheckHelper[] = L"cli_check_helper.exe";

class CliCase : public testsupport::BoardCase {
protected:
    void SetUp() override;

    // Runs the tool to its end with `arguments`.
    Finished Cli(const std::wstring &arguments);
    // Starts the tool and leaves it running.
    std::unique_ptr<ChildProcess> StartCli(const std::wstring &arguments, unsigned long creationFlags = 0);
    void RemoveProvider();

    // Where the tool keeps the machine's health record and reset history
    // (%ProgramData%\Tarrow_WDT\), which outlive a case in the Wine prefix.
    static std::wstring RecordsFolder();
    // Removes the health record and the reset history, every copy.
    static void ForgetRecords();
};

}  // namespace clitest
