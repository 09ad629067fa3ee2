// Binding of the port-I/O provider and the two guarded port routines that
// every register operation is built from.
#pragma once

#include <stdint.h>

bool OpenPortProvider();
bool EnsureLibraryReady();
void PortWriteByte(uint16_t port, uint8_t value);
int PortReadByte(uint16_t port);
