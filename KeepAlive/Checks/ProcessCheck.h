// A process with a given image name runs (case-insensitive, e.g. "hmi.exe").
// A process found once is watched through a handle to it, which costs one
// wait per round instead of a snapshot of the whole process list; while the
// handle is open its id cannot be reused, so the name it was found by still
// holds.
#pragma once

#include <string>

#include "KeepAlive/Health/HealthCheck.h"

namespace cli {

class ProcessCheck : public HealthCheck {
public:
    explicit ProcessCheck(const std::string &imageName);
    ~ProcessCheck() override;
    ProcessCheck(const ProcessCheck &) = delete;
    ProcessCheck &operator=(const ProcessCheck &) = delete;

    CheckResult Run() override;
    CheckName Name() const override { return {"process", m_name}; }

private:
    std::string m_name;
    std::wstring m_wideName;
    void *m_process;  // the process last found, or null
};

}  // namespace cli
