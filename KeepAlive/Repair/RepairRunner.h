// The repairer on Windows: each attempt on a thread of its own runs
// --restart-app (its processes ended, the program started where the user
// sees it), then --repair-command as a check command runs, at its own
// time-out. Programs that would run with more rights than the users who can
// change their folder are refused (the service's repair command, and both
// for a console keep-alive run as an administrator).
#pragma once

#include <memory>

#include "KeepAlive/Core/Repairer.h"
#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "KeepAlive/Session/UserProgramStarter.h"

namespace cli {

struct RepairRights {
    bool service;        // the repair command runs as LocalSystem; the app in the console user's session
    bool administrator;  // a console keep-alive run elevated: both run elevated
};

class RepairRunner : public Repairer {
public:
    RepairRunner(const KeepAlivePlan &plan, const RepairRights &rights, const StopSignal &stop,
                 std::shared_ptr<UserProgramStarter> starter);
    // Gives up an attempt under way: what it started ends with the keep-alive.
    ~RepairRunner() override;
    RepairRunner(const RepairRunner &) = delete;
    RepairRunner &operator=(const RepairRunner &) = delete;

    bool Start(std::string &why) override;
    RepairState Poll(std::string &why) override;
    void Abandon() override;

    struct Attempt;

private:
    KeepAlivePlan m_plan;
    RepairRights m_rights;
    StopSignal m_stop;
    std::shared_ptr<UserProgramStarter> m_starter;
    std::shared_ptr<Attempt> m_attempt;  // the one under way, until its end is collected
};

// The keep-alive's repairer for `plan`; null when it has no repair.
std::unique_ptr<Repairer> MakeRepairer(const KeepAlivePlan &plan, const RepairRights &rights, const StopSignal &stop);

}  // namespace cli
