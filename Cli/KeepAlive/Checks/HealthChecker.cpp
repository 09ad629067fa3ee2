/*
 * Runs the checks in the order they were added and keeps the index and reason of the first
 * failure.
 */
#include "KeepAlive/Checks/HealthChecker.h"

namespace cli {

void HealthChecker::Add(std::unique_ptr<HealthCheck> check) { m_checks.push_back(std::move(check)); }

ChecksOutcome HealthChecker::Run() {
    ChecksOutcome outcome;
    for (size_t i = 0; i < m_checks.size(); ++i) {
        const CheckResult result = m_checks[i]->Run();
        if (result.verdict == CheckVerdict::Stopped) {
            // Later checks are not run, and a failure noted earlier stays in the outcome.
            outcome.aborted = true;
            return outcome;
        }
        if (result.verdict == CheckVerdict::Failing && outcome.firstFailing < 0) {
            outcome.firstFailing = static_cast<int>(i);
            outcome.failure = result.reason;
        }
    }
    return outcome;
}

}  // namespace cli
