// Whether a folder the tool reads, writes or starts programs from may be
// trusted: only SYSTEM, administrators and TrustedInstaller may change it.
// The judgement calls Windows (ToolBase/System/FolderJudge.h); what it found
// is said in plain words, so it is defined here.
#pragma once

namespace cli {

enum class FolderTrust {
    Missing,
    Trusted,         // only SYSTEM, administrators and TrustedInstaller may change it
    UsersCanChange,  // another user owns it or may change it, or it cannot be told
    Link,            // a junction or symbolic link: it leads elsewhere
};

}  // namespace cli
