// One case: a fresh folder with the real library (and the simulated provider
// when the case wants one), a fresh board, the library loaded by path.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "CaseFolder.h"
#include "PortTrace.h"
#include "SimBoard.h"
#include "WdtLibrary.h"

class LibraryTest : public ::testing::Test {
protected:
    enum Provider { WithProvider, WithoutProvider };

    void Prepare(Provider provider = WithProvider) {
        folder.reset(new testsupport::CaseFolder(testsupport::CurrentTestFolderName()));
        folder->CopyLibrary();
        if (provider == WithProvider) folder->CopyProvider();
        board = folder->FreshBoard();
        ASSERT_TRUE(board);
        wdt.reset(new testsupport::WdtLibrary(folder->File(testsupport::kLibraryFileName)));
    }

    void TearDown() override {
        if (wdt) wdt->Library_Release();  // a provider left loaded would outlive the case
        wdt.reset();
        board.reset();
        folder.reset();
    }

    bool ProviderLoaded() const {
        return GetModuleHandleW(folder->File(testsupport::kProviderFileName).c_str()) != nullptr;
    }

    std::vector<testsupport::PortAccess> Trace() { return testsupport::Accesses(*board); }

    uint8_t Watchdog(uint8_t reg) { return board->Register(8, reg); }
    void SetWatchdog(uint8_t reg, uint8_t value) { board->SetRegister(8, reg, value); }

    std::unique_ptr<testsupport::CaseFolder> folder;
    std::unique_ptr<simboard::Board> board;
    std::unique_ptr<testsupport::WdtLibrary> wdt;
};
