// The base of every test case on the simulated board: a fresh folder named
// after the case, which holds what the case copies into it (a program, the
// library, the provider) and the state file of the case's own board, and the
// watchdog's registers read and written by name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CaseFolder.h"
#include "SimBoard.h"
#include "WatchdogRegisters.h"

namespace testsupport {

class BoardCase : public ::testing::Test {
protected:
    // The folder, its name led by `prefix`, and a fresh board in it on the
    // manual clock, with this process (and the children it starts) pointed
    // at it. A board that cannot be opened fails the case.
    void PrepareBoard(const std::wstring &prefix = std::wstring());
    void TearDown() override;  // the board, then its folder

    // A register of the watchdog device as the chip holds it, read or set
    // directly: no port access, nothing traced, no side effect.
    uint8_t Watchdog(uint8_t reg) { return board->Register(kWatchdogDevice, reg); }
    void SetWatchdog(uint8_t reg, uint8_t value) { board->SetRegister(kWatchdogDevice, reg, value); }

    std::unique_ptr<CaseFolder> folder;
    std::unique_ptr<simboard::Board> board;
};

}  // namespace testsupport
