// A path that names one place whatever folder a program starts in.
#pragma once

#include <string>

namespace cli {

// A drive-letter path ("C:\..." or "C:/...") or a UNC path ("\\server\...").
// The service starts in the system folder, so relative paths would name
// files elsewhere than where the installer meant.
bool IsFullPath(const std::string &path);

}  // namespace cli
