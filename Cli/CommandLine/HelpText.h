// Help for the tool and for each command.
#pragma once

#include <string>

#include "Cli/CommandLine/CommandLine.h"

namespace cli {

std::string HelpText(HelpTopic topic);

// Two lines: the tool's version and the library's, e.g. "Tarrow_WDT.dll 1.0".
std::string VersionText(int libraryMajor, int libraryMinor);

}  // namespace cli
