// The port-I/O provider, bound at run time, and the two port accesses that
// every configuration sequence is built from. Each binary that reaches the
// chip keeps its own binding; whoever holds one keeps its calls to one
// thread at a time.
#pragma once

#include <stdint.h>

class PortProvider {
public:
    // Loads the provider afresh (a module left loaded by an earlier attempt
    // whose driver was closed is released first) from the program's folder,
    // then the folder of the module that holds `beside` (this code's own
    // module when null), then System32. True when its three entries were
    // found and its driver is open; with the driver closed the module stays
    // loaded, so that Release unloads it.
    bool Open(const void *beside = nullptr);
    // Unloads the module: the unload result, or 0 when none was loaded.
    int Release();

    // Only after Open succeeded.
    void WriteByte(uint16_t port, uint8_t value) const;
    int ReadByte(uint16_t port) const;  // the provider's 16 bits, sign-extended

private:
    void Forget();

    void *m_module = nullptr;
    void *m_write = nullptr;
    void *m_read = nullptr;
};
