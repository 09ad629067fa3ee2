#include "ToolBase/System/FolderJudge.h"

#include <aclapi.h>

#include <memory>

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
    // Each folder's security up the chain, until the root or one that cannot be read.
    std::vector<std::wstring> paths;
    std::vector<std::unique_ptr<Security>> read;
    FolderTrust unread = FolderTrust::Trusted;
    for (std::wstring path = WithoutTrailingBackslash(folder); !path.empty(); path = FolderAbove(path)) {
        auto security = std::make_unique<Security>();
        unread = ReadFolder(path, *security);
        paths.push_back(path);
        if (unread != FolderTrust::Trusted) break;
        read.push_back(std::move(security));
    }
    std::vector<PSECURITY_DESCRIPTOR> chain;
    for (const auto &security : read) chain.push_back(security->descriptor);
    Security systemFiles;
    const size_t wanting =
        FirstFolderUsersCanChange(chain, ReadSystemFilesOwner(systemFiles) ? systemFiles.owner : nullptr);
    if (wanting < chain.size()) {
        culprit = paths[wanting];
        return FolderTrust::UsersCanChange;
    }
    if (unread == FolderTrust::Trusted) return FolderTrust::Trusted;
    // Missing above an existing folder: it went meanwhile, and what is there cannot be told.
    if (unread == FolderTrust::Missing && chain.empty()) return FolderTrust::Missing;
    culprit = paths.back();
    return unread == FolderTrust::Missing ? FolderTrust::UsersCanChange : unread;
}

std::wstring FullPath(const std::wstring &path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
        if (length == 0) return std::wstring();
        if (length < full.size()) return full.substr(0, length);
        full.resize(length);
    }
}

std::wstring FolderHolding(const std::wstring &path) {
    const std::wstring full = FullPath(path);
    const size_t slash = full.find_last_of(L"\\/");
    // A path that ends in a separator names a folder, no file.
    if (slash == std::wstring::npos || slash + 1 == full.size()) return std::wstring();
    return WithoutTrailingBackslash(full.substr(0, slash + 1));
}

FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged) {
    std::wstring culprit;
    return JudgeFolderOrWhereItWouldBeMade(folder, judged, culprit);
}

FolderTrust JudgeFolderOrWhereItWouldBeMade(const std::wstring &folder, std::wstring &judged, std::wstring &culprit) {
    judged = WithoutTrailingBackslash(folder);
    for (;;) {
        const FolderTrust trust = JudgeFolder(judged, culprit);
        const std::wstring above = FolderAbove(judged);
        if (trust != FolderTrust::Missing || above.empty()) return trust;  // found, or the top: "C:\"
        judged = above;
    }
}

}  // namespace cli
