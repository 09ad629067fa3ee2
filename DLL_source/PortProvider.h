// Binding of the port-I/O provider and the two port routines that every
// register operation is built from. All of it is used under LibraryLock.
#pragma once

#include <stdint.h>

bool OpenPortProvider();
bool EnsureLibraryReady();
// Unloads the provider and makes the library not ready: the unload result,
// or 0 when no provider was loaded.
int ReleasePortProvider();

// Only after EnsureLibraryReady succeeded under the same hold of the lock:
// readiness is checked once per operation, not once per access.
void PortWriteByte(uint16_t port, uint8_t value);
int PortReadByte(uint16_t port);
