#include "PortProvider.h"

#include <windows.h>

namespace {

// The provider's entry points are __stdcall on x86 (WINAPI); x64 has one convention.
typedef void(WINAPI *Out32Entry)(short port, short value);
typedef short(WINAPI *Inp32Entry)(short port);
typedef BOOL(WINAPI *DriverOpenEntry)(void);

#ifdef _WIN64
const wchar_t kProviderName[] = L"inpoutx64.dll";
#else
const wchar_t kProviderName[] = L"inpout32.dll";
#endif

struct LibraryState {
    HMODULE provider;
    Out32Entry write;
    Inp32Entry read;
    DriverOpenEntry driverTest;
    unsigned char ready;
};

LibraryState g_state;  // zero at load; guarded by LibraryLock

void ForgetProvider() {
    g_state.provider = nullptr;
    g_state.write = nullptr;
    g_state.read = nullptr;
    g_state.driverTest = nullptr;
}

// Folder part of a module's path including the trailing backslash; 0 on failure.
size_t ModuleFolder(HMODULE module, wchar_t *path, size_t capacity) {
    DWORD length = GetModuleFileNameW(module, path, static_cast<DWORD>(capacity));
    if (length == 0 || length >= capacity) return 0;
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') --length;
    return length;
}

// With the search flags, the provider's own dependencies come only from its
// folder and System32, never from the current directory or PATH. They exist
// where kernel32 exports AddDllDirectory (Windows 8, or 7 with KB2533623);
// elsewhere the altered search path still starts in the provider's folder.
DWORD ProviderLoadFlags() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel && GetProcAddress(kernel, "AddDllDirectory"))
        return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    return LOAD_WITH_ALTERED_SEARCH_PATH;
}

HMODULE LoadFromFolder(wchar_t *path, size_t folderLength, size_t capacity) {
    if (folderLength == 0) return nullptr;
    if (path[folderLength - 1] != L'\\') {
        if (folderLength + 1 >= capacity) return nullptr;
        path[folderLength++] = L'\\';
    }
    const size_t nameLength = sizeof(kProviderName) / sizeof(kProviderName[0]);  // with NUL
    if (folderLength + nameLength > capacity) return nullptr;
    for (size_t i = 0; i < nameLength; ++i) path[folderLength + i] = kProviderName[i];
    return LoadLibraryExW(path, nullptr, ProviderLoadFlags());
}

// Absolute paths only: the standard search would also try the current
// directory and PATH, where anyone could plant a module that gets port access.
HMODULE LoadProviderModule() {
    wchar_t path[MAX_PATH * 2];
    const size_t capacity = sizeof(path) / sizeof(path[0]);

    HMODULE module = LoadFromFolder(path, ModuleFolder(nullptr, path, capacity), capacity);
    if (module) return module;

    HMODULE self = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&LoadProviderModule), &self)) {
        module = LoadFromFolder(path, ModuleFolder(self, path, capacity), capacity);
        if (module) return module;
    }

    UINT length = GetSystemDirectoryW(path, static_cast<UINT>(capacity));
    if (length == 0 || length >= capacity) return nullptr;
    return LoadFromFolder(path, length, capacity);
}

}  // namespace

bool OpenPortProvider() {
    // A module left loaded by an attempt whose driver was closed is released
    // first, so every attempt starts afresh and loads stay balanced.
    if (g_state.provider) {
        FreeLibrary(g_state.provider);
        ForgetProvider();
    }

    HMODULE module = LoadProviderModule();
    if (!module) return false;

    Out32Entry write = reinterpret_cast<Out32Entry>(
        reinterpret_cast<void *>(GetProcAddress(module, "Out32")));
    Inp32Entry read = reinterpret_cast<Inp32Entry>(
        reinterpret_cast<void *>(GetProcAddress(module, "Inp32")));
    DriverOpenEntry driverTest = reinterpret_cast<DriverOpenEntry>(
        reinterpret_cast<void *>(GetProcAddress(module, "IsInpOutDriverOpen")));
    if (!write || !read || !driverTest) {
        FreeLibrary(module);
        return false;
    }

    g_state.provider = module;
    g_state.write = write;
    g_state.read = read;
    g_state.driverTest = driverTest;
    // With the driver closed the module stays recorded, so Release unloads it.
    return driverTest() != 0;
}

bool EnsureLibraryReady() {
    if (g_state.ready) return true;
    if (!OpenPortProvider()) return false;
    g_state.ready = 1;
    return true;
}

int ReleasePortProvider() {
    int result = 0;
    if (g_state.provider) {
        result = FreeLibrary(g_state.provider);
        ForgetProvider();
    }
    g_state.ready = 0;
    return result;
}

void PortWriteByte(uint16_t port, uint8_t value) {
    g_state.write(static_cast<short>(port), static_cast<short>(value));
}

int PortReadByte(uint16_t port) {
    return static_cast<int>(g_state.read(static_cast<short>(port)));  // sign-extends
}
