// At least a given amount of physical memory is free.
#pragma once

#include <string>

#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

class MemoryCheck : public HealthCheck {
public:
    explicit MemoryCheck(unsigned long long floorMB) : m_floorMB(floorMB) {}
    CheckResult Run() override;
    CheckName Name() const override { return {kCheckKinds[kMemoryKind].metricsKind, std::to_string(m_floorMB)}; }

private:
    unsigned long long m_floorMB;
};

}  // namespace cli
