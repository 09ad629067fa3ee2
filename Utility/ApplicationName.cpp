/*
 * Takes the name out of the path's text alone.
 */
#include "ApplicationName.h"

std::wstring ApplicationNameFromPath(const std::wstring &modulePath) {
    const size_t separator = modulePath.find_last_of(L"\\/");
    std::wstring name = separator == std::wstring::npos ? modulePath : modulePath.substr(separator + 1);
    // Only the last dot counts: "a.b.exe" gives "a.b".
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}
