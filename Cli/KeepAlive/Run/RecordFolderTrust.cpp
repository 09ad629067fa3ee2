/*
 * Translates the general folder judgement into the record's own enum; a value without a case of
 * its own also ends as the refusing NotMadeByAdministrators.
 */
#include "KeepAlive/Run/RecordFolderTrust.h"

#include "System/FolderTrust.h"

namespace cli {

RecordFolderTrust JudgeRecordFolder(const std::wstring &folder) {
    switch (JudgeFolder(folder)) {
    case FolderTrust::Missing: return RecordFolderTrust::Missing;
    case FolderTrust::Trusted: return RecordFolderTrust::Trusted;
    case FolderTrust::Link: return RecordFolderTrust::Link;
    case FolderTrust::UsersCanChange: break;
    }
    return RecordFolderTrust::NotMadeByAdministrators;
}

}  // namespace cli
