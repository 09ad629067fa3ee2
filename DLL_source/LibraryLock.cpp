#include "LibraryLock.h"

#include <windows.h>

namespace {
// Statically initialised: usable from the first call, with nothing to set up
// or tear down in DllMain.
SRWLOCK g_lock = SRWLOCK_INIT;
}  // namespace

LibraryLock::LibraryLock() { AcquireSRWLockExclusive(&g_lock); }

LibraryLock::~LibraryLock() { ReleaseSRWLockExclusive(&g_lock); }
