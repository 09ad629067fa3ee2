// The library's one provider binding and its readiness: process-wide state,
// used only under LibraryLock.
#pragma once

#include "PortProvider.h"

// True at once when ready; otherwise opens the provider, and is ready from
// then on when its driver is open.
bool EnsureLibraryReady();
// Unloads the provider and makes the library not ready: the unload result,
// or 0 when no provider was loaded.
int ReleasePortProvider();
// Only after EnsureLibraryReady succeeded under the same hold of the lock:
// readiness is checked once per operation, not once per access.
const PortProvider &LibraryPorts();
