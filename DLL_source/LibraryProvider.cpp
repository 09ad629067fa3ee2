#include "LibraryProvider.h"

namespace {
PortProvider g_provider;  // nothing loaded at load time; guarded by LibraryLock
bool g_ready;
}  // namespace

bool EnsureLibraryReady() {
    if (g_ready) return true;
    if (!g_provider.Open()) return false;
    g_ready = true;
    return true;
}

int ReleasePortProvider() {
    g_ready = false;
    return g_provider.Release();
}

const PortProvider &LibraryPorts() { return g_provider; }
