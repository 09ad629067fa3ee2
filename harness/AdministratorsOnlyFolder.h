// A folder made as the tool makes its own: only SYSTEM and administrators
// may change it, everyone may read, nothing inherited from above. Header
// only, as LetEveryoneChange.h.
#pragma once

#include <windows.h>

#include <sddl.h>

#include <string>

namespace testsupport {

inline bool MakeAdministratorsOnlyFolder(const std::wstring &path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)",
                                                              SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const BOOL made = CreateDirectoryW(path.c_str(), &attributes);
    LocalFree(descriptor);
    return made != FALSE;
}

}  // namespace testsupport
