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

// Folder part of a module's path including the trailing backslash; 0 on failure.
size_t ModuleFolder(HMODULE module, wchar_t *path, size_t capacity) {
    DWORD length = GetModuleFileNameW(module, path, static_cast<DWORD>(capacity));
    if (length == 0 || length >= capacity) return 0;
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') --length;
    return length;
}

}  // namespace

const wchar_t *ProviderFileName() { return kProviderName; }

size_t ProviderFolder(int place, const void *beside, wchar_t *path, size_t capacity) {
    switch (place) {
    case 0: return ModuleFolder(nullptr, path, capacity);
    case 1: {
        HMODULE owner = nullptr;
        const void *address = beside ? beside : reinterpret_cast<const void *>(&ProviderFolder);
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                static_cast<LPCWSTR>(address), &owner))
            return 0;
        return ModuleFolder(owner, path, capacity);
    }
    case 2: {
        const UINT length = GetSystemDirectoryW(path, static_cast<UINT>(capacity));
        return length == 0 || length >= capacity ? 0 : length;
    }
    default: return 0;
    }
}

namespace {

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
HMODULE LoadProviderModule(const void *beside) {
    wchar_t path[MAX_PATH * 2];
    const size_t capacity = sizeof(path) / sizeof(path[0]);
    for (int place = 0; place < kProviderPlaces; ++place) {
        HMODULE module = LoadFromFolder(path, ProviderFolder(place, beside, path, capacity), capacity);
        if (module) return module;
    }
    return nullptr;
}

}  // namespace

bool PortProvider::Open(const void *beside) {
    if (m_module) {
        FreeLibrary(static_cast<HMODULE>(m_module));
        Forget();
    }

    HMODULE module = LoadProviderModule(beside);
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

    m_module = module;
    m_write = reinterpret_cast<void *>(write);
    m_read = reinterpret_cast<void *>(read);
    return driverTest() != 0;
}

size_t PortProvider::LoadedPath(wchar_t *path, size_t capacity) const {
    if (!m_module) return 0;
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(m_module), path, static_cast<DWORD>(capacity));
    return length == 0 || length >= capacity ? 0 : length;
}

int PortProvider::Release() {
    int result = 0;
    if (m_module) {
        result = FreeLibrary(static_cast<HMODULE>(m_module));
        Forget();
    }
    return result;
}

void PortProvider::Forget() {
    m_module = nullptr;
    m_write = nullptr;
    m_read = nullptr;
}

void PortProvider::WriteByte(uint16_t port, uint8_t value) const {
    reinterpret_cast<Out32Entry>(m_write)(static_cast<short>(port), static_cast<short>(value));
}

int PortProvider::ReadByte(uint16_t port) const {
    return static_cast<int>(reinterpret_cast<Inp32Entry>(m_read)(static_cast<short>(port)));  // sign-extends
}
