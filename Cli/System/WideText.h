// Text from the command line to the wide Windows calls.
#pragma once

#include <string>

namespace cli {

// The tool's arguments arrive in the ANSI code page, and so does every text made from them.
std::wstring Wide(const std::string &text);

}  // namespace cli
