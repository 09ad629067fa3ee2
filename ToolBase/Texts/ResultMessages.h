// What the tool says about a library result, and the exit status that goes with it.
#pragma once

#include <string>


namespace cli {

const char kProgramName[] = "Tarrow_WDT_Cli";

// The library's -1 when its last error was ERROR_BUSY: another program held
// the bus for the whole second. The tool's own name for it, never the library's.
const int kResultBusBusy = -100;
// No watchdog answers: the chip's ID reads as no chip, or the watchdog
// does not read back what was written, as on a board without the chip,
// whose every port reads 0xFF. The tool's own result; the library cannot tell.
const int kResultNoWatchdog = -101;

// True for WDT_ERROR_NOT_READY, WDT_ERROR_OUT_OF_RANGE, kResultBusBusy and kResultNoWatchdog.
bool IsFailureResult(int result);
// Exit status for a result that is not what the call should give: 3 for
// not ready (-1), a busy bus or no watchdog answering, 4 for out of range (-2), and 1 for anything else unexpected.
int ExitCodeForFailure(int result);
// One line for standard error, without the program prefix.
std::string FailureMessage(int result);

// "Tarrow_WDT_Cli: <text>\n" for standard error.
std::string ErrorLine(const std::string &text);

}  // namespace cli
