/*
 * Words the refusal of a record folder; every trust value except Link gets the administrators
 * wording, so callers pass only untrusted states.
 */
#include "KeepAlive/Record/RecordFolderText.h"

namespace cli {

std::string UntrustedRecordFolderProblem(const std::string &folder, RecordFolderTrust trust) {
    const char *what = trust == RecordFolderTrust::Link ? " is a link to another place" : " was not made by administrators";
    return folder + what + ": not used; remove it";
}

}  // namespace cli
