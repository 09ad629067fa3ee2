// One case: a fresh folder with the real library (and the simulated provider
// when the case wants one), a fresh board, the library loaded by path.
#pragma once

#include <memory>

#include "BoardCase.h"
#include "PortTrace.h"
#include "WdtLibrary.h"

class LibraryTest : public testsupport::BoardCase {
protected:
    enum Provider { WithProvider, WithoutProvider };

    void Prepare(Provider provider = WithProvider) {
        PrepareBoard();
        if (HasFatalFailure()) return;
        folder->CopyLibrary();
        if (provider == WithProvider) folder->CopyProvider();
        wdt.reset(new testsupport::WdtLibrary(folder->File(testsupport::kLibraryFileName)));
    }

    void TearDown() override {
        if (wdt) wdt->Library_Release();  // a provider left loaded would outlive the case
        wdt.reset();
        BoardCase::TearDown();
    }

    bool ProviderLoaded() const {
        return GetModuleHandleW(folder->File(testsupport::kProviderFileName).c_str()) != nullptr;
    }

    std::vector<testsupport::PortAccess> Trace() { return testsupport::Accesses(*board); }

    std::unique_ptr<testsupport::WdtLibrary> wdt;
};
