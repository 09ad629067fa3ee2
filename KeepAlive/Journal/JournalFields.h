// The line format the keep-alive's record files share: a first line naming
// the file and its version, then one "key value" per line, LF ends.
#pragma once

#include <string>
#include <vector>

#include "ToolBase/Texts/WallTime.h"

namespace cli {
namespace record {

// "1767225600 +60"
std::string TimeField(const WallTime &time);
bool ReadTime(const std::string &field, WallTime &time);
bool ReadCount(const std::string &field, unsigned long long &count);
// A value on one line: line breaks become blanks.
std::string OneLine(const std::string &text);

struct Field {
    std::string key;
    std::string value;
};
// The lines after `header`; false when the header differs or a line has no key.
bool ReadFields(const std::string &text, const char *header, std::vector<Field> &fields);

}  // namespace record
}  // namespace cli
