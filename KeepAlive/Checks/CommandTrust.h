// Whether a command may run with more rights than the users who could
// change what it runs: its program, each file or folder its arguments name
// and a script host's script lie where only administrators can change them
// or swap their folders (ToolBase/System/FolderJudge.h). Judged before each
// run, since a folder's rights may change meanwhile.
#pragma once

#include <string>

namespace cli {

// The program's full path, found as it is started: SearchPathW, adding
// ".exe" when it has no extension, as CreateProcess would not. False with
// why: "program C:\Program not found".
bool FindCommandProgram(const std::string &program, std::wstring &path, std::string &why);

// Empty, or why users other than administrators could change `folder` or
// swap it: "users can change C:\open: ...", naming the folder found wanting.
std::string FolderUsersCanChange(const std::wstring &folder);
// The same for a folder that may not be there yet: judged where it would be made.
std::string FolderUsersCanChangeWhereMade(const std::wstring &folder);

// Empty, or why `command` may not run with more rights than its users:
// what its arguments name (relative paths from `startFolder`, where it
// starts) and a script host's script; "its argument C:\open\fix.bat: users
// can change C:\open: ...".
std::string CommandArgumentsUsersCanChange(const std::string &command, const std::wstring &startFolder);

// Both: its program (found at `program`) first, then its arguments.
std::string CommandUsersCanChange(const std::string &command, const std::wstring &program,
                                  const std::wstring &startFolder);

// This process's current folder, where the commands it starts start.
std::wstring CurrentFolder();

}  // namespace cli
