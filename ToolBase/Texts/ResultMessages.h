// What the tool says about a library result, and the exit status that goes with it.
#pragma once

#include <string>


namespace cli {

const char kProgramName[] = "Tarrow_WDT_Cli";

// The library's -1 when its last error was ERROR_BUSY: another program held
// the bus for the whole second. The tool's own name for it, never the library's.
const int kResultBusBusy = -100;

// True for WDT_ERROR_NOT_READY, WDT_ERROR_OUT_OF_RANGE and kResultBusBusy.
bool IsFailureResult(int result);
// Exit status for a result that is not what the call should give: 3 for
// not ready (-1) or a busy bus, 4 for out of range (-2), and 1 for anything else unexpected.
int ExitCodeForFailure(int result);
// One line for standard error, without the program prefix.
std::string FailureMessage(int result);

// "Tarrow_WDT_Cli: <text>\n" for standard error.
std::string ErrorLine(const std::string &text);

}  // namespace cli
