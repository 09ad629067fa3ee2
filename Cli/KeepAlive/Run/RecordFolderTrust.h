// Whether the keep-alive's record folder may be trusted. Every user may make
// folders in %ProgramData%: one made there first by a user without
// administrator rights, or a link to another place, would let that user
// forge the reset history that status and history show, and change or
// redirect what the keep-alive writes. It is judged as every folder the tool
// writes to as an administrator (System/FolderTrust.h).
#pragma once

#include <string>

#include "KeepAlive/Record/RecordFolderText.h"

namespace cli {

// `folder` with or without its trailing backslash.
RecordFolderTrust JudgeRecordFolder(const std::wstring &folder);

}  // namespace cli
