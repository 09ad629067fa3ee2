// A file the application writes was written within the largest age; a
// missing file fails.
#pragma once

#include <string>

#include "KeepAlive/Checks/HealthCheck.h"

namespace cli {

class HeartbeatCheck : public HealthCheck {
public:
    HeartbeatCheck(const std::string &path, unsigned long long largestAgeSeconds);
    CheckResult Run() override;

private:
    std::string m_path;
    unsigned long long m_largestAgeSeconds;
};

}  // namespace cli
