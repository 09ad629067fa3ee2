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

bool ReadOwnerAndList(PSECURITY_DESCRIPTOR descriptor, PSID &owner, PACL &dacl) {
    BOOL defaulted = FALSE, present = FALSE;
    return descriptor && GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) &&
           GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present;
}

// The folder above `folder` ("C:\app" for "C:\app\bin"); empty at the root.
std::wstring FolderAbove(const std::wstring &folder) {
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 >= folder.size()) return std::wstring();  // "C:\"
    const std::wstring above = WithoutTrailingBackslash(folder.substr(0, slash + 1));
    // A share's root, "\\server\share", has nothing above it: "\\server" is no folder.
    const bool server = above.compare(0, 2, L"\\\\") == 0 && above.find_first_of(L"\\/", 2) == std::wstring::npos;
    return above.size() < 3 || server ? std::wstring() : above;
}

// One folder's security, read through a handle to the folder itself, never
// to where a link there leads.
FolderTrust ReadFolder(const std::wstring &path, Security &security) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return missing ? FolderTrust::Missing : FolderTrust::UsersCanChange;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderTrust::Link;
    // One handle answers every question, so nothing can be put in its place between them.
    Handle handle(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &information))
        return FolderTrust::UsersCanChange;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderTrust::Link;
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderTrust::UsersCanChange;
    if (GetSecurityInfo(handle.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &security.owner, nullptr, &security.dacl, nullptr, &security.descriptor) != ERROR_SUCCESS)
        return FolderTrust::UsersCanChange;
    return FolderTrust::Trusted;
}

}  // namespace

bool FolderSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    return ReadOwnerAndList(descriptor, owner, dacl) &&
           OnlyAdministratorsMayChange(owner, dacl, kFileReadOnly, systemFilesOwner);
}

bool FolderAboveSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    return ReadOwnerAndList(descriptor, owner, dacl) && OnlyAdministratorsMayRemove(owner, dacl, systemFilesOwner);
}

size_t FirstFolderUsersCanChange(const std::vector<PSECURITY_DESCRIPTOR> &chain, PSID systemFilesOwner) {
    for (size_t i = 0; i < chain.size(); ++i) {
        const bool trusted = i == 0 ? FolderSecurityTrusted(chain[i], systemFilesOwner)
                                    : FolderAboveSecurityTrusted(chain[i], systemFilesOwner);
        if (!trusted) return i;
    }
    return chain.size();
}

FolderTrust JudgeFolder(const std::wstring &folder) {
    std::wstring culprit;
    return JudgeFolder(folder, culprit);
}

FolderTrust JudgeFolder(const std::wstring &folder, std::wstring &culprit) {
    culprit.clear();
    Security systemFiles;
    const PSID systemFilesOwner = ReadSystemFilesOwner(systemFiles) ? systemFiles.owner : nullptr;
    std::wstring path = WithoutTrailingBackslash(folder);
    for (bool first = true; !path.empty(); first = false, path = FolderAbove(path)) {
        Security security;
        FolderTrust trust = ReadFolder(path, security);
        // Missing above an existing folder: it went meanwhile, and what is there cannot be told.
        if (trust == FolderTrust::Missing && !first) trust = FolderTrust::UsersCanChange;
        if (trust == FolderTrust::Trusted) {
            const bool trusted = first ? FolderSecurityTrusted(security.descriptor, systemFilesOwner)
                                       : FolderAboveSecurityTrusted(security.descriptor, systemFilesOwner);
            if (trusted) continue;
            trust = FolderTrust::UsersCanChange;
        }
        if (trust != FolderTrust::Missing) culprit = path;
        return trust;
    }
    return FolderTrust::Trusted;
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
    std::wstring culprit;
    return JudgeFolderOrWhereItWouldBeMade(folder, judged, culprit);
}

FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged, std::wstring &culprit) {
    judged = WithoutTrailingBackslash(folder);
    for (;;) {
        const FolderTrust trust = JudgeFolder(judged, culprit);
        const size_t slash = judged.find_last_of(L"\\/");
        if (trust != FolderTrust::Missing || slash == std::wstring::npos) return trust;
        const std::wstring above = WithoutTrailingBackslash(judged.substr(0, slash + 1));
        if (above == judged) return trust;  // the top: "C:\"
        judged = above;
    }
}

}  // namespace cli
