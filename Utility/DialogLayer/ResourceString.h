// A string from the program's string table.
#pragma once

#include <windows.h>

#include <string>

// Empty when the program has no string of that identifier.
std::wstring LoadResourceString(UINT id);
