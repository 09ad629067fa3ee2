/*
 * Words the refusal of a journal folder: a link has its own phrase, and every other value reads as
 * not made by administrators.
 */
#include "KeepAlive/Journal/FolderTrustText.h"

namespace cli {

std::string UntrustedRecordFolderProblem(const std::string &folder, FolderTrust trust) {
    const char *what = trust == FolderTrust::Link ? " is a link to another place" : " was not made by administrators";
    return folder + what + ": not used; remove it";
}

}  // namespace cli
