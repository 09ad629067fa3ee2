// The folders the tool makes for what it writes: only SYSTEM and
// administrators may change them and what they hold, everyone may read.
// Not inherited from the folder above, where users may be able to write
// (%ProgramData%, or any folder made under C:\).
#pragma once

#include <string>

namespace cli {

// The access list as text (SDDL). Owned by the Administrators group when this
// process may say so, whatever owner its token gives by default, since only
// such a folder is trusted.
const wchar_t *AdministratorsFolderDescriptor();

// Makes `folder` with that list; true when made or already there, otherwise
// false with the last error set. One that is there is left as it is.
bool MakeAdministratorsFolder(const std::wstring &folder);

}  // namespace cli
