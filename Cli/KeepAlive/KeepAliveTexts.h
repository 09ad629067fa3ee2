// The keep-alive's one-line reports: start, stop, failed refresh, and what
// `keepalive stop` and a refused second instance say.
#pragma once

#include <string>

#include "KeepAliveOwner.h"
#include "KeepAlivePlan.h"

namespace cli {

std::string KeepAliveStartedLine(const KeepAlivePlan &plan, unsigned long processId);
std::string KeepAliveStoppedLine(const KeepAlivePlan &plan);
std::string RefreshFailedText(int result);
std::string AnotherKeepAliveText(const KeepAliveOwner &owner);
std::string KeepAliveEndedLine(const KeepAliveOwner &owner);
std::string KeepAliveNotEndedText(const KeepAliveOwner &owner, unsigned long waitedSeconds);
std::string NoKeepAliveText();

}  // namespace cli
