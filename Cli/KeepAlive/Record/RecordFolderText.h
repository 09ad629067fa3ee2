// What the record folder in %ProgramData% is, as far as trusting it goes,
// and what the keep-alive says when it does not use it.
#pragma once

#include <string>

namespace cli {

enum class RecordFolderTrust {
    Missing,
    Trusted,                  // only SYSTEM and administrators may change it
    NotMadeByAdministrators,  // another user owns it or may change it
    Link,                     // a junction or symbolic link: it leads elsewhere
};

// Why an untrusted folder is not used, for `folder` as "C:\...\Tarrow_WDT\":
// "C:\ProgramData\Tarrow_WDT\ was not made by administrators: not used; remove it"
std::string UntrustedRecordFolderProblem(const std::string &folder, RecordFolderTrust trust);

}  // namespace cli
