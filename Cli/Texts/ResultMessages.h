// What the tool says about a library result, and the exit status that goes with it.
#pragma once

#include <string>


namespace cli {

const char kProgramName[] = "Tarrow_WDT_Cli";

// True for WDT_ERROR_NOT_READY and WDT_ERROR_OUT_OF_RANGE, the library's failure results.
bool IsFailureResult(int result);
// Exit status for a result that is not what the call should give: 3 for
// not ready (-1), 4 for out of range (-2), and 1 for anything else unexpected.
int ExitCodeForFailure(int result);
// One line for standard error, without the program prefix.
std::string FailureMessage(int result);

// "Tarrow_WDT_Cli: <text>\n" for standard error.
std::string ErrorLine(const std::string &text);

}  // namespace cli
