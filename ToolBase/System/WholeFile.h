// A small file read whole, as the records and their readers read them.
#pragma once

#include <string>

namespace cli {

// The whole file, or false when it cannot be read or is larger than 1 MB
// (nothing the tool writes comes near that).
bool ReadWholeFile(const std::wstring &path, std::string &content);

}  // namespace cli
