// Reads back a JSON list of flat objects whose values are strings or null,
// strictly: any other shape is refused, so a malformed line from the tool
// fails the test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

typedef std::map<std::string, std::optional<std::string>> JsonObject;  // null: no value

bool ParseJsonObjects(const std::string &text, std::vector<JsonObject> &objects);

}  // namespace clitest
