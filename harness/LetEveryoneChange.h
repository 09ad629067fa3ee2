// A file or folder opened to everyone, as its owner may do: full control for
// Everyone, inherited by what it holds. Header only, so that a small helper
// program uses it without the harness library.
#pragma once

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace testsupport {

inline bool LetEveryoneChange(const std::wstring &path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL everyone = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &everyone, &defaulted);
    const DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t *>(path.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION, nullptr, nullptr, everyone, nullptr);
    LocalFree(descriptor);
    return set == ERROR_SUCCESS;
}

}  // namespace testsupport
