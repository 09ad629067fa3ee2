// A JSON string literal: quotes, backslashes and control bytes escaped; other
// bytes (UTF-8) pass as they are.
#pragma once

#include <string>

namespace cli {

std::string JsonString(const std::string &text);

}  // namespace cli
