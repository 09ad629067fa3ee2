/*
 * Turns a result code into a yes or no, an exit status and a message. The three functions each
 * test the codes for themselves, so a new failure code must be added to all three, or it is
 * reported as unexpected with status 1.
 */
#include "ToolBase/Texts/ResultMessages.h"

#include "ToolBase/Texts/ExitCodes.h"
#include "Tarrow_WDT.h"

namespace cli {

bool IsFailureResult(int result) {
    return result == WDT_ERROR_NOT_READY || result == WDT_ERROR_OUT_OF_RANGE || result == kResultBusBusy ||
           result == kResultNoWatchdog;
}

int ExitCodeForFailure(int result) {
    // Three causes share one exit status; only FailureMessage tells them apart.
    if (result == WDT_ERROR_NOT_READY || result == kResultBusBusy || result == kResultNoWatchdog)
        return kExitProviderUnavailable;
    if (result == WDT_ERROR_OUT_OF_RANGE) return kExitOutOfRange;
    return kExitFailure;
}

std::string FailureMessage(int result) {
    if (result == WDT_ERROR_NOT_READY)
        return "the port-I/O provider is not available (result -1); check that inpoutx64.dll is "
               "in the program's folder, that its driver is installed, and that the tool runs "
               "with administrator rights";
    if (result == kResultBusBusy)
        return "the ISA bus stayed busy: another program held it for more than a second (result -1); try again "
               "when it lets go";
    if (result == kResultNoWatchdog)
        return "no watchdog answers at 0x2E: the chip reads as absent (0xFF), as on a board without it or with the "
               "port driver blocked";
    if (result == WDT_ERROR_OUT_OF_RANGE) return "the library refused the value as out of range (result -2)";
    // Reached by results that IsFailureResult does not count as failures too, so the number is
    // shown.
    return "unexpected library result " + std::to_string(result);
}

// Adds the line's end itself, so `text` should come without one.
std::string ErrorLine(const std::string &text) { return std::string(kProgramName) + ": " + text + "\n"; }

}  // namespace cli
