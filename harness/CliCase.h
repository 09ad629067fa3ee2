// A test case with its own folder holding the tool, the library and the
// simulated provider, and its own board on the manual clock: the chip counts
// only when the test advances it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CaseFolder.h"
#include "ChildProcess.h"
#include "SimBoard.h"

namespace clitest {

using testsupport::ChildProcess;
using testsupport::Finished;

const wchar_t kCliFileName[] = L"Tarrow_WDT_Cli.exe";

class CliCase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the tool to its end with `arguments`.
    Finished Cli(const std::wstring &arguments);
    // Starts the tool and leaves it running.
    std::unique_ptr<ChildProcess> StartCli(const std::wstring &arguments, unsigned long creationFlags = 0);
    void RemoveProvider();

    // Watchdog register of the chip.
    uint8_t Watchdog(uint8_t reg) { return board->Register(kWatchdogDevice, reg); }
    void SetWatchdog(uint8_t reg, uint8_t value) { board->SetRegister(kWatchdogDevice, reg, value); }

    static const uint8_t kWatchdogDevice = 8;
    std::unique_ptr<testsupport::CaseFolder> folder;
    std::unique_ptr<simboard::Board> board;
};

}  // namespace clitest
