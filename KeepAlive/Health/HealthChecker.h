// One round of a keep-alive's health checks: every check in its order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KeepAlive/Health/HealthCheck.h"

namespace cli {

struct ChecksOutcome {
    int firstFailing = -1;  // index in the checker's order; -1 when every check passes
    std::string failure;    // why the first failing check fails
    bool aborted = false;   // a stop ended a check before it finished
    std::vector<bool> passing;  // each check's verdict, in the checker's order
};

class HealthChecker {
public:
    void Add(std::unique_ptr<HealthCheck> check);
    // Runs `step` as each round begins, before its checks: what the round's
    // checks share is made new there.
    void BeforeEachRound(std::function<void()> step);
    size_t Count() const { return m_checks.size(); }
    // What each check watches, in its order.
    std::vector<CheckName> Names() const;

    // Runs every check, even after one fails, so that a hung command is
    // always ended; a stop ends the round.
    ChecksOutcome Run();

private:
    std::vector<std::unique_ptr<HealthCheck>> m_checks;
    std::vector<std::function<void()>> m_roundSteps;
};

}  // namespace cli
