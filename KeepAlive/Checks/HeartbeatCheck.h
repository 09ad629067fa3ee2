// A file the application writes was written within the largest age; a
// missing file fails. "Written" means its time stamp changed, seen on the
// monotonic clock: a wall clock moved forward or back (NTP after a boot with
// a flat RTC battery) makes no fresh file stale and no dead one fresh.
// The file system must answer within kHeartbeatAnswerMs (a share that hangs
// would hold the round, and a stop, for as long as it hangs).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "KeepAlive/Checks/BoundedCall.h"
#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Plan/CheckKinds.h"
#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

// The file's last-write time; false when it cannot be read (missing). May block.
using StampReader = std::function<bool(const std::wstring &path, unsigned long long &stamp)>;
bool ReadLastWriteStamp(const std::wstring &path, unsigned long long &stamp);

class HeartbeatCheck : public HealthCheck {
public:
    HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds, Clock &clock,
                   const StopSignal &stop = StopSignal(), StampReader reader = ReadLastWriteStamp,
                   unsigned long answerMs = 0);  // 0: kHeartbeatAnswerMs
    CheckResult Run() override;
    CheckName Name() const override { return {kCheckKinds[kHeartbeatKind].metricsKind, m_path}; }

private:
    struct Answer {
        bool found = false;
        unsigned long long stamp = 0;
    };

    std::string m_path;
    std::wstring m_widePath;
    unsigned long long m_largestAgeMs;
    Clock &m_clock;
    StopSignal m_stop;
    StampReader m_reader;
    unsigned long m_answerMs;
    BoundedCall m_read;
    std::shared_ptr<Answer> m_answer;  // where the read under way puts its answer
    bool m_seen;                     // the file was there last round
    unsigned long long m_stamp;      // its last-write time as last seen
    unsigned long long m_changedMs;  // when on the clock that stamp was first seen
};

}  // namespace cli
