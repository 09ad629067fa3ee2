// The changes an operator makes to the watchdog, and what both programs say
// when one succeeds: the utility on its message line, the tool on its output.
#pragma once

#include <string>

namespace terms {

enum class Operation { SetActive, SetMode, SetCounter, ClearStatus, Trigger };

// "Set Active", "Set Mode", "Set Counter", "Clear Status", "Trigger".
const char *OperationName(Operation operation);

// "<name> Success.", e.g. "Set Mode Success.".
std::string SuccessText(Operation operation);

}  // namespace terms
