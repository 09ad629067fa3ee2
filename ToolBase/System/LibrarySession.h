// The library made ready for one command and released afterwards, so the
// provider is unloaded however the command ends.
#pragma once

#include "Tarrow_WDT.h"

namespace cli {

class LibrarySession {
public:
    LibrarySession() : m_ready(WDT_Library_Initial() == 1) {}
    ~LibrarySession() { WDT_Library_Release(); }
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;

    // False when the provider is missing or its driver is not open.
    bool Ready() const { return m_ready; }

private:
    bool m_ready;
};

}  // namespace cli
