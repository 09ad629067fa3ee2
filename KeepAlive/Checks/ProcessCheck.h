// A process of a given program runs: by image name (case-insensitive, e.g.
// "hmi.exe"), or by full path, which a copy elsewhere does not satisfy.
// A process found once is watched through a handle to it, which costs one
// wait per round instead of a look at the process list; while the handle is
// open its id cannot be reused, so the name it was found by still holds.
// Until then it looks in the round's list, which the round's other process
// checks share.
#pragma once

#include <memory>
#include <string>

#include "KeepAlive/Checks/ProcessList.h"
#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

class ProcessCheck : public HealthCheck {
public:
    // `program`: an image name or a full path (ProgramMatch).
    ProcessCheck(const std::string &program, std::shared_ptr<RoundProcessList> processes);
    ~ProcessCheck() override;
    ProcessCheck(const ProcessCheck &) = delete;
    ProcessCheck &operator=(const ProcessCheck &) = delete;

    CheckResult Run() override;
    CheckName Name() const override { return {kCheckKinds[kProcessKind].metricsKind, m_name}; }

private:
    std::string m_name;
    ProgramMatch m_program;
    std::shared_ptr<RoundProcessList> m_processes;
    void *m_process;  // the process last found, or null
};

}  // namespace cli
