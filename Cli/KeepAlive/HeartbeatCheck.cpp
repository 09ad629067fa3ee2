/*
 * Measures a file's age as the system time minus its last write time, and returns false when its
 * attributes cannot be read.
 */
#include "HeartbeatCheck.h"

#include <windows.h>

namespace cli {

namespace {

unsigned long long Ticks(const FILETIME &time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

bool HeartbeatAgeSeconds(const std::string &path, unsigned long long &ageSeconds) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long written = Ticks(data.ftLastWriteTime), current = Ticks(now);
    // A stamp ahead of the clock counts as age 0, since the unsigned difference would wrap to a
    // huge age.
    ageSeconds = current > written ? (current - written) / 10000000ull : 0;  // 100 ns ticks
    return true;
}

}  // namespace cli
