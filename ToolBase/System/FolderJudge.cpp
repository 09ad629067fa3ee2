#include "ToolBase/System/FolderJudge.h"

#include <aclapi.h>

#include "ToolBase/System/AdministratorsOnly.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

namespace {

// Rights that only read, list or traverse a folder, or read a file: what
// everyone may have.
const ACCESS_MASK kFileReadOnly =
    FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | SYNCHRONIZE | READ_CONTROL | GENERIC_READ | GENERIC_EXECUTE;

// A security descriptor from GetSecurityInfo, freed on every way out.
class Security {
public:
    ~Security() {
        if (descriptor) LocalFree(descriptor);
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
};

// Only administrators can give a folder to the owner of the system's own
// files. Wine keeps no owner for files and names the user it runs as for
// every one, so there this is that user, and owners tell nothing apart.
bool ReadSystemFilesOwner(Security &security) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    return length && length < MAX_PATH &&
           GetNamedSecurityInfoW(windows, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &security.owner, nullptr,
                                 nullptr, nullptr, &security.descriptor) == ERROR_SUCCESS;
}

// Without the trailing backslash the last name is the folder itself, not
// what a link there leads to.
std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

bool FolderSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return false;
    return present && OnlyAdministratorsMayChange(owner, dacl, kFileReadOnly, systemFilesOwner);
}

FolderTrust JudgeFolder(const std::wstring &folder) {
    const std::wstring path = WithoutTrailingBackslash(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return missing ? FolderTrust::Missing : FolderTrust::UsersCanChange;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderTrust::Link;
    // One handle to the folder itself answers both questions, so nothing
    // can be put in its place between them.
    Handle handle(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &information))
        return FolderTrust::UsersCanChange;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderTrust::Link;
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderTrust::UsersCanChange;
    Security security, systemFiles;
    if (GetSecurityInfo(handle.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &security.owner, nullptr, &security.dacl, nullptr, &security.descriptor) != ERROR_SUCCESS)
        return FolderTrust::UsersCanChange;
    const PSID systemFilesOwner = ReadSystemFilesOwner(systemFiles) ? systemFiles.owner : nullptr;
    return FolderSecurityTrusted(security.descriptor, systemFilesOwner) ? FolderTrust::Trusted
                                                                        : FolderTrust::UsersCanChange;
}

std::wstring FolderHolding(const std::wstring &path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        wchar_t *name = nullptr;
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], &name);
        if (length == 0) return std::wstring();
        if (length < full.size())
            return name ? WithoutTrailingBackslash(full.substr(0, static_cast<size_t>(name - full.c_str()))) : std::wstring();
        full.resize(length);
    }
}

FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged) {
    judged = WithoutTrailingBackslash(folder);
    for (;;) {
        const FolderTrust trust = JudgeFolder(judged);
        const size_t slash = judged.find_last_of(L"\\/");
        if (trust != FolderTrust::Missing || slash == std::wstring::npos) return trust;
        const std::wstring above = WithoutTrailingBackslash(judged.substr(0, slash + 1));
        if (above == judged) return trust;  // the top: "C:\"
        judged = above;
    }
}

}  // namespace cli
