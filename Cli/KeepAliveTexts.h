// The keep-alive's one-line reports: start, stop, failed refresh, and what
// `keepalive stop` and a refused second instance say.
#pragma once

#include <string>

#include "KeepAlivePlan.h"

namespace cli {

// The running keep-alive as another process sees it; 0 means not known.
struct KeepAliveOwner {
    unsigned long processId;
    unsigned long timeoutSeconds;   // effective
    unsigned long intervalSeconds;
};

std::string KeepAliveStartedLine(const KeepAlivePlan &plan, unsigned long processId);
std::string KeepAliveStoppedLine(const KeepAlivePlan &plan);
std::string RefreshFailedText(int result);
std::string AnotherKeepAliveText(const KeepAliveOwner &owner);
std::string KeepAliveEndedLine(const KeepAliveOwner &owner);
std::string KeepAliveNotEndedText(const KeepAliveOwner &owner, unsigned long waitedSeconds);
std::string NoKeepAliveText();

}  // namespace cli
