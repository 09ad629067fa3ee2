/*
 * Creates, checks and deletes the registry key of the service's event source under
 * HKEY_LOCAL_MACHINE. All three functions build the path with SourceKey, so they act on the same
 * key.
 */
#include "KeepAlive/Service/EventSourceRegistration.h"

#include <windows.h>

#include "KeepAlive/ServiceTexts/ServiceIdentity.h"

namespace cli {

namespace {

std::wstring SourceKey() {
    return std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + kServiceName;
}

}  // namespace

unsigned long RegisterKeepAliveEventSource(const std::wstring &programPath) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, SourceKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return static_cast<unsigned long>(result);
    // The size is in bytes and counts the ending null: 8 characters of two bytes each give (8 + 1)
    // * 2 = 18.
    const DWORD pathBytes = static_cast<DWORD>((programPath.size() + 1) * sizeof(wchar_t));
    result = RegSetValueExW(key, L"EventMessageFile", 0, REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE *>(programPath.c_str()), pathBytes);
    // A failed first write skips the second, and its error is returned after the key is closed.
    if (result == ERROR_SUCCESS) {
        const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
        result = RegSetValueExW(key, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&types),
                                sizeof(types));
    }
    RegCloseKey(key);
    return static_cast<unsigned long>(result);
}

bool KeepAliveEventSourceRegistered() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SourceKey().c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, bytes = 0;
    const LONG result = RegQueryValueExW(key, L"EventMessageFile", nullptr, &type, nullptr, &bytes);
    RegCloseKey(key);
    // The data is not read, its size is enough: an empty string holds just its null, two bytes,
    // and counts as not registered.
    return result == ERROR_SUCCESS && (type == REG_EXPAND_SZ || type == REG_SZ) && bytes > sizeof(wchar_t);
}

unsigned long RemoveKeepAliveEventSource() {
    const LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, SourceKey().c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<unsigned long>(result);
}

}  // namespace cli
