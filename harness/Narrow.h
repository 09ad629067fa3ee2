// Wide text as a narrow string, for the paths and names the harness makes
// (plain ASCII), test messages and std::fstream.
#pragma once

#include <string>

namespace testsupport {

inline std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

}  // namespace testsupport
