#include "KeepAlive/Checks/HeartbeatCheck.h"

#include <windows.h>

#include "KeepAlive/Checks/HealthCheckTexts.h"
#include "System/WideText.h"

namespace cli {

HeartbeatCheck::HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds, Clock &clock)
    : m_path(path), m_widePath(Wide(path)), m_largestAgeMs(largestAgeSeconds * 1000ull), m_clock(clock),
      m_seen(false), m_stamp(0), m_changedMs(0) {}

CheckResult HeartbeatCheck::Run() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(m_widePath.c_str(), GetFileExInfoStandard, &data)) {
        m_seen = false;
        return Failing(HeartbeatMissingText(m_path));
    }
    const unsigned long long stamp =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    const unsigned long long now = m_clock.NowMs();
    // Any change counts, forward or back; a file found counts as written now,
    // and the start-up grace covers an application that has not begun yet.
    if (!m_seen || stamp != m_stamp) {
        m_seen = true;
        m_stamp = stamp;
        m_changedMs = now;
    }
    const unsigned long long ageMs = now - m_changedMs;
    if (ageMs > m_largestAgeMs) return Failing(HeartbeatStaleText(m_path, ageMs / 1000, m_largestAgeMs / 1000));
    return Passing();
}

}  // namespace cli
