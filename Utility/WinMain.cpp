/*
 * Starts the application under a name taken from the executable's own path.
 */
#include <windows.h>

#include <string>

#include "ApplicationName.h"
#include "Tarrow_WDT_UtilityApp.h"

namespace {

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A truncated copy returns the full buffer size, so only a smaller length proves the path
        // fitted; 260 doubles to 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return theApp.Run(ApplicationNameFromPath(ModulePath())); }
