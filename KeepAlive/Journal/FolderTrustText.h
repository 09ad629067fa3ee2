// What the keep-alive says when it does not use its journal folder in
// %ProgramData% (ToolBase/Texts/FolderTrust.h says why a folder is not trusted).
#pragma once

#include <string>

#include "ToolBase/Texts/FolderTrust.h"

namespace cli {

// Why an untrusted folder is not used, for `folder` as "C:\...\Tarrow_WDT\":
// "C:\ProgramData\Tarrow_WDT\ was not made by administrators: not used; remove it"
std::string UntrustedRecordFolderProblem(const std::string &folder, FolderTrust trust);

}  // namespace cli
