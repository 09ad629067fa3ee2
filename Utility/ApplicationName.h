// The application's name as message boxes show it: the program's file name
// without its extension, so a renamed copy names itself.
#pragma once

#include <string>

std::wstring ApplicationNameFromPath(const std::wstring &modulePath);
