// The port-I/O provider, bound at run time, and the two port accesses that
// every configuration sequence is built from. Each binary that reaches the
// chip keeps its own binding; whoever holds one keeps its calls to one
// thread at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the provider is looked for, in this order: the program's folder,
// the folder of the module that holds `beside` (this code's own module when
// null), then System32.
const int kProviderPlaces = 3;
// "inpoutx64.dll" or "inpout32.dll", for the program's width.
const wchar_t *ProviderFileName();
// The folder of place `place` (0 to kProviderPlaces - 1) into `path`: its
// length, with or without a trailing backslash; 0 when it cannot be told.
size_t ProviderFolder(int place, const void *beside, wchar_t *path, size_t capacity);

class PortProvider {
public:
    // Loads the provider afresh (a module left loaded by an earlier attempt
    // whose driver was closed is released first) from the first of its
    // places (ProviderFolder) that has it. True when its three entries were
    // found and its driver is open; with the driver closed the module stays
    // loaded, so that Release unloads it.
    bool Open(const void *beside = nullptr);
    // Whether Open left a module loaded: with its driver open, or closed.
    bool Loaded() const { return m_module != nullptr; }
    // The loaded module's full path into `path`: its length, 0 when none is loaded.
    size_t LoadedPath(wchar_t *path, size_t capacity) const;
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
