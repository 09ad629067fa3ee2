// The age of a heartbeat file: how long ago it was last written.
#pragma once

#include <string>

namespace cli {

// False when the file is missing or cannot be read. A time stamp in the
// future (a clock set back) counts as age 0.
bool HeartbeatAgeSeconds(const std::string &path, unsigned long long &ageSeconds);

}  // namespace cli
