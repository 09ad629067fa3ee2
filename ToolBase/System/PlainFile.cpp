/*
 * Opens files and checks through the handle that what was reached is what the path names.
 * OpenPlainFile opens a final link itself instead of its target, then IsPlainFileNamed compares
 * the handle's final path with the caller's path made full and long. Renaming and deleting go
 * through the same handle, so a name swapped in between does not matter.
 */
#include "ToolBase/System/PlainFile.h"

#include <string.h>

#include <vector>

namespace cli {

namespace {

// `path` made full: the current folder's for a relative one, "." and ".."
// and slashes resolved, short names made long where they exist. Without the
// "\\?\" prefix, as GetFinalPathNameByHandleW's answer is compared without it.
std::wstring FullLongPath(const std::wstring &path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
        if (length == 0) return std::wstring();
        // A length that fits leaves out the terminating zero, one that does not fit counts it:
        // with room for 260, a path of 259 answers 259, one of 300 answers 301, the size for the
        // next try.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    std::wstring longer(full.size() + MAX_PATH, L'\0');
    const DWORD length = GetLongPathNameW(full.c_str(), &longer[0], static_cast<DWORD>(longer.size()));
    // This fails for a path that does not exist; the full path then stands.
    if (length && length < longer.size()) full = longer.substr(0, length);
    return full;
}

// "\\?\C:\dir" as "C:\dir" and "\\?\UNC\server\share" as "\\server\share".
std::wstring WithoutLongPrefix(const std::wstring &path) {
    // Tested first, since this prefix also begins with the shorter one, which would leave
    // "UNC\server\share".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::wstring FinalPath(HANDLE file) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::wstring();
        if (length < path.size()) return WithoutLongPrefix(std::wstring(path.data(), length));
        path.resize(length + 1);
    }
}

bool SameText(const std::wstring &a, const std::wstring &b) {
    // Empty means the final path could not be read, and must not match another empty path.
    return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool SetByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void *information, DWORD size) {
    return SetFileInformationByHandle(file, kind, information, size) != FALSE;
}

}  // namespace

bool IsPlainFileNamed(HANDLE file, const std::wstring &path) {
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information)) return false;
    if (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // With a second hard link, a write here would also change the file under its other name.
    if (information.nNumberOfLinks != 1) return false;
    return SameText(FinalPath(file), WithoutLongPrefix(FullLongPath(path)));
}

HANDLE OpenPlainFile(const std::wstring &path, DWORD access, DWORD share, DWORD disposition) {
    const HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A failed open returns with CreateFileW's last error untouched.
    if (file == INVALID_HANDLE_VALUE || IsPlainFileNamed(file, path)) return file;
    // A file this open made itself is no one else's: it goes again.
    if (disposition == CREATE_NEW) DeleteOpenFile(file);
    CloseHandle(file);
    // Set last, because deleting and closing may change it.
    SetLastError(kNotThePlainFile);
    return INVALID_HANDLE_VALUE;
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    // A file index is unique only within its volume, so the serial number must match too; a failed
    // query answers false.
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool RenameOpenFile(HANDLE file, const std::wstring &to) {
    // FileNameLength counts bytes without the zero: "C:\a" gives 8.
    const size_t nameBytes = to.size() * sizeof(wchar_t);
    // With room for the name's terminating zero.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
    FILE_RENAME_INFO *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    memcpy(rename->FileName, to.c_str(), nameBytes);
    return SetByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

bool DeleteOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace cli
