// Reads back one JSON object whose values are all integers, strictly: any
// other shape is refused, so a malformed line from the tool fails the test.
#pragma once

#include <map>
#include <string>

namespace clitest {

bool ParseFlatJson(const std::string &text, std::map<std::string, long long> &values);

}  // namespace clitest
