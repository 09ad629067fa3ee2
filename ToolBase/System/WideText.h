// The tool's text is UTF-8 throughout: its arguments arrive as UTF-16 and
// are kept as UTF-8, and every Windows call takes them back as UTF-16, so
// that no path or name passes through a code page that cannot hold it.
#pragma once

#include <string>

namespace cli {

std::wstring Wide(const std::string &utf8);
std::string Utf8(const std::wstring &wide);

}  // namespace cli
