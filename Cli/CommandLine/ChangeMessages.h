// What a completed change command says: the utility's words, e.g. "Set Mode Success.".
#pragma once

#include <string>

#include "Cli/CommandLine/CommandLine.h"

namespace cli {

// Empty for a command that changes nothing.
std::string SuccessMessage(CommandKind kind);

}  // namespace cli
