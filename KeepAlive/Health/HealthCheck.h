// What every health check is: built with its target, it answers each round
// with one result, passing or failing with its reason.
#pragma once

#include <string>

namespace cli {

enum class CheckVerdict {
    Passing,
    Failing,
    Stopped,  // a stop of the keep-alive ended the check before it knew
};

struct CheckResult {
    CheckVerdict verdict;
    std::string reason;  // when failing: why, in short (HealthCheckTexts)
};

// What a check watches, as its metrics series names it: the kind (its
// row's word in KeepAlive/Plan/CheckKinds.h, "process") and the target.
struct CheckName {
    std::string kind;
    std::string target;
};

inline CheckResult Passing() { return {CheckVerdict::Passing, std::string()}; }
inline CheckResult Failing(const std::string &reason) { return {CheckVerdict::Failing, reason}; }
inline CheckResult Stopped() { return {CheckVerdict::Stopped, std::string()}; }

class HealthCheck {
public:
    virtual ~HealthCheck() = default;
    virtual CheckResult Run() = 0;
    virtual CheckName Name() const = 0;
};

}  // namespace cli
