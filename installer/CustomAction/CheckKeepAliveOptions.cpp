// The deferred custom action that checks KEEPALIVE before the service is
// registered. Its CustomActionData is the whole command line,
// "<installed Tarrow_WDT_Cli.exe>" service check <KEEPALIVE>, so the tool
// reads the options exactly as the service will. A refusal fails the
// action, and with it the install, which rolls everything back.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "CheckReport.h"
#include "ToolRun.h"

namespace {

const unsigned long kTimeoutSeconds = 60;

std::wstring Property(MSIHANDLE install, const wchar_t *name) {
    DWORD length = 0;
    wchar_t empty[1] = L"";
    if (MsiGetPropertyW(install, name, empty, &length) != ERROR_MORE_DATA) return std::wstring();
    std::wstring value(length + 1, L'\0');
    length = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, &value[0], &length) != ERROR_SUCCESS) return std::wstring();
    value.resize(length);
    return value;
}

// The tool writes in the ANSI code page, as it read its arguments.
std::wstring Widen(const std::string &text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// An error message goes to the log, and to the screen when the install has
// a user interface. The text is field 1 and the template only names it, so
// brackets in the tool's message are not read as properties.
void ReportError(MSIHANDLE install, const std::string &text) {
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, L"[1]");
    MsiRecordSetStringW(record, 1, Widen(text).c_str());
    MsiProcessMessage(install, INSTALLMESSAGE_ERROR, record);
}

}  // namespace

extern "C" UINT __stdcall CheckKeepAliveOptions(MSIHANDLE install) {
    const installer::ToolRun run = installer::RunTool(Property(install, L"CustomActionData"), kTimeoutSeconds * 1000);
    if (installer::CheckPassed(run)) return ERROR_SUCCESS;
    ReportError(install, installer::CheckFailureText(run, kTimeoutSeconds));
    return ERROR_INSTALL_FAILURE;
}
