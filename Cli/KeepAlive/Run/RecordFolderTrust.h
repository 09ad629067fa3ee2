// Whether the keep-alive's record folder may be trusted. Every user may make
// folders in %ProgramData%: one made there first by a user without
// administrator rights, or a link to another place, would let that user
// forge the reset history that status and history show, and change or
// redirect what the keep-alive writes. The folder is trusted as the named
// objects are: owned by SYSTEM or Administrators, and nobody else may change it.
#pragma once

#include <windows.h>

#include <string>

#include "KeepAlive/Record/RecordFolderText.h"

namespace cli {

// `folder` with or without its trailing backslash.
RecordFolderTrust JudgeRecordFolder(const std::wstring &folder);

// That judgement on the owner and access list alone. `systemFilesOwner`, the
// owner of the Windows folder (TrustedInstaller on Windows), is trusted like
// SYSTEM; null when unknown.
bool FolderSecurityTrusted(PSECURITY_DESCRIPTOR descriptor, PSID systemFilesOwner);

}  // namespace cli
