#include "MsiSession.h"

namespace installer {

namespace {

// The text is field 1 and the template only names it, so brackets in the
// tool's message are not read as properties.
void Say(MSIHANDLE install, INSTALLMESSAGE kind, const std::wstring &text) {
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, L"[1]");
    MsiRecordSetStringW(record, 1, text.c_str());
    MsiProcessMessage(install, kind, record);
}

}  // namespace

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

void ReportError(MSIHANDLE install, const std::wstring &text) { Say(install, INSTALLMESSAGE_ERROR, text); }

void ReportInfo(MSIHANDLE install, const std::wstring &text) { Say(install, INSTALLMESSAGE_INFO, text); }

}  // namespace installer
