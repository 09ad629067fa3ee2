/*
 * Creates a folder with its access list given in the creating call, so it never exists with rights
 * inherited from above.
 */
#include "ToolBase/System/AdministratorsFolder.h"

#include <windows.h>

#include <sddl.h>

#include "ToolBase/System/AdministratorRights.h"

namespace cli {

const wchar_t *AdministratorsFolderDescriptor() {
    // Windows refuses an owner the token may not assign, so O:BA is named only when elevated; the
    // access list is the same.
    return RunsAsAdministrator() ? L"O:BAD:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)"
                                 : L"D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GR;;;WD)";
}

bool MakeAdministratorsFolder(const std::wstring &folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(AdministratorsFolderDescriptor(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const BOOL made = CreateDirectoryW(folder.c_str(), &attributes);
    // Kept across LocalFree, which may overwrite it.
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return made || error == ERROR_ALREADY_EXISTS;
}

}  // namespace cli
