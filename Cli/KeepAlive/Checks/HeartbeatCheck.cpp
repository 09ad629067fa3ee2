#include "KeepAlive/Checks/HeartbeatCheck.h"

#include <windows.h>

#include "KeepAlive/Checks/HealthCheckTexts.h"

namespace cli {

namespace {

unsigned long long Ticks(const FILETIME &time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// False when the file is missing or cannot be read. A time stamp in the
// future (a clock set back) counts as age 0.
bool AgeSeconds(const std::string &path, unsigned long long &ageSeconds) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long written = Ticks(data.ftLastWriteTime), current = Ticks(now);
    ageSeconds = current > written ? (current - written) / 10000000ull : 0;  // 100 ns ticks
    return true;
}

}  // namespace

HeartbeatCheck::HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds)
    : m_path(path), m_largestAgeSeconds(largestAgeSeconds) {}

CheckResult HeartbeatCheck::Run() {
    unsigned long long age = 0;
    if (!AgeSeconds(m_path, age)) return Failing(HeartbeatMissingText(m_path));
    if (age > m_largestAgeSeconds) return Failing(HeartbeatStaleText(m_path, age, m_largestAgeSeconds));
    return Passing();
}

}  // namespace cli
