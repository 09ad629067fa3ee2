// Programs run as this user with the Administrators group for deny only, as
// an administrator's unelevated token has it under UAC: a program without
// administrator rights.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// This user's token with the Administrators group for deny only; null on failure.
HANDLE TokenWithoutAdministrators();

// Runs `commandLine` in `folder` so, to its end: its exit code, STILL_ACTIVE
// when it did not end in time, or ~0 when it could not start.
DWORD RunUnelevated(const std::wstring &commandLine, const std::wstring &folder, DWORD milliseconds = 30000);

}  // namespace testsupport
