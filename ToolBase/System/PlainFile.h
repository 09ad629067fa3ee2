// Files the tool writes, opened and handled so that a link planted at their
// name, or on the way to it, is never written through: the keep-alive may
// run as SYSTEM and write where a user once had a say. Each is opened without
// following a final link, checked to be the very file its name says, and then
// renamed or deleted through its handle, never again by name.
#pragma once

#include <windows.h>

#include <string>

namespace cli {

// Why an open was refused when what it reached was not the plain file named:
// a link at the name or on the way to it, another name of a file that lives
// elsewhere (a hard link), a folder or a device. Windows' own error for an
// open that stopped at a link, ERROR_STOPPED_ON_SYMLINK (MinGW's headers lack it).
const DWORD kNotThePlainFile = 681;

// CreateFileW without following a final link, and IsPlainFileNamed(path)
// checked; INVALID_HANDLE_VALUE with the last error set otherwise.
HANDLE OpenPlainFile(const std::wstring &path, DWORD access, DWORD share, DWORD disposition);

// On a disk, not a folder or a reparse point, with one name only, and that
// name is `path` once links, "..", short names and case are resolved
// (GetFinalPathNameByHandleW).
bool IsPlainFileNamed(HANDLE file, const std::wstring &path);

// Whether two handles are open on the same file.
bool SameFile(HANDLE a, HANDLE b);

// Renames the file open as `file` (opened with DELETE) to `to` in the same
// folder, replacing what is there: a link at `to` is replaced, not followed.
bool RenameOpenFile(HANDLE file, const std::wstring &to);

// Deletes the file open as `file` (opened with DELETE) when it is closed.
bool DeleteOpenFile(HANDLE file);

}  // namespace cli
