/*
 * Turns the library's failure results into an exit status and an error text, and names the success
 * line of each command that has one. Only -1 and -2 count as known failures; another result passed
 * to the failure functions gets the general failure status and a text with its number. Messages
 * come without prefix or line break, which ErrorLine adds.
 */
#include "ResultMessages.h"

#include "ExitCodes.h"

namespace cli {

namespace {
const int kNotReady = -1;
const int kOutOfRange = -2;
}  // namespace

bool IsFailureResult(int result) { return result == kNotReady || result == kOutOfRange; }

int ExitCodeForFailure(int result) {
    if (result == kNotReady) return kExitProviderUnavailable;
    if (result == kOutOfRange) return kExitOutOfRange;
    return kExitFailure;
}

std::string FailureMessage(int result) {
    if (result == kNotReady)
        return "the port-I/O provider is not available (result -1); check that inpoutx64.dll is "
               "in the program's folder, that its driver is installed, and that the tool runs "
               "with administrator rights";
    if (result == kOutOfRange) return "the library refused the value as out of range (result -2)";
    return "unexpected library result " + std::to_string(result);
}

// A kind without a case here gets an empty string, so a new command that should confirm its work
// needs one.
std::string SuccessMessage(CommandKind kind) {
    switch (kind) {
    case CommandKind::SetActive: return "Set Active Success.";
    case CommandKind::SetMode: return "Set Mode Success.";
    case CommandKind::SetCounter: return "Set Counter Success.";
    case CommandKind::Trigger: return "Trigger Success.";
    case CommandKind::Clear: return "Clear Status Success.";
    default: return std::string();
    }
}

std::string ErrorLine(const std::string &text) { return std::string(kProgramName) + ": " + text + "\n"; }

}  // namespace cli
