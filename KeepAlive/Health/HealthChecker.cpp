/*
 * Holds the checks and the steps that prepare a round, both in the order they were added, and runs
 * them on the caller's thread. That order gives each check its index in Names() and in the
 * outcome.
 */
#include "KeepAlive/Health/HealthChecker.h"

namespace cli {

void HealthChecker::Add(std::unique_ptr<HealthCheck> check) { m_checks.push_back(std::move(check)); }

void HealthChecker::BeforeEachRound(std::function<void()> step) { m_roundSteps.push_back(std::move(step)); }

std::vector<CheckName> HealthChecker::Names() const {
    std::vector<CheckName> names;
    for (const std::unique_ptr<HealthCheck> &check : m_checks) names.push_back(check->Name());
    return names;
}

ChecksOutcome HealthChecker::Run() {
    for (const std::function<void()> &step : m_roundSteps) step();
    ChecksOutcome outcome;
    for (size_t i = 0; i < m_checks.size(); ++i) {
        const CheckResult result = m_checks[i]->Run();
        if (result.verdict == CheckVerdict::Stopped) {
            // The outcome is partial here: `passing` is shorter than Count() and an earlier
            // failure may already be set, so callers look at `aborted` first.
            outcome.aborted = true;
            return outcome;
        }
        outcome.passing.push_back(result.verdict == CheckVerdict::Passing);
        // Later failures show only in `passing`; the first one keeps the reason.
        if (result.verdict == CheckVerdict::Failing && outcome.firstFailing < 0) {
            outcome.firstFailing = static_cast<int>(i);
            outcome.failure = result.reason;
        }
    }
    return outcome;
}

}  // namespace cli
