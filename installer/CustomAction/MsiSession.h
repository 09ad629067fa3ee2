// The few Windows Installer calls the custom actions share: their data, and
// what they say in the log.
#pragma once

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

namespace installer {

// A property; for a deferred action, "CustomActionData" is all it can read.
std::wstring Property(MSIHANDLE install, const wchar_t *name);

// An error message goes to the log, and to the screen when the install has
// a user interface.
void ReportError(MSIHANDLE install, const std::wstring &text);

// A line for the log only.
void ReportInfo(MSIHANDLE install, const std::wstring &text);

}  // namespace installer
