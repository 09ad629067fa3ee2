// A file the application writes was written within the largest age; a
// missing file fails. "Written" means its time stamp changed, seen on the
// monotonic clock: a wall clock moved forward or back (NTP after a boot with
// a flat RTC battery) makes no fresh file stale and no dead one fresh.
#pragma once

#include <string>

#include "KeepAlive/Checks/HealthCheck.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

class HeartbeatCheck : public HealthCheck {
public:
    HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds, Clock &clock);
    CheckResult Run() override;
    CheckName Name() const override { return {"heartbeat", m_path}; }

private:
    std::string m_path;
    std::wstring m_widePath;
    unsigned long long m_largestAgeMs;
    Clock &m_clock;
    bool m_seen;                     // the file was there last round
    unsigned long long m_stamp;      // its last-write time as last seen
    unsigned long long m_changedMs;  // when on the clock that stamp was first seen
};

}  // namespace cli
