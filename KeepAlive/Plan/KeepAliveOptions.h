// The keep-alive's options, as `keepalive` and the service's commands take
// them: one table, each option with its rule, parsed completely and checked
// before anything touches the board.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

// "use --timeout T [--interval S] ...": every option, for messages.
std::string KeepAliveOptionsUsage();

// Parses args[first..] into `plan`. "--name value" and "--name=value" alike.
// On failure `error` is one line: what was wrong and what is accepted, and
// `plan` is left as it was.
bool ParseKeepAliveOptions(const std::vector<std::string> &args, size_t first, KeepAlivePlan &plan,
                           std::string &error);

// The rules of --timeout and --interval on their own, as the parser applies them.
// --timeout: seconds up to 255 s, above that whole minutes rounded up; at most 255 minutes.
bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error);
// --interval: given (`intervalText` non-empty) or a third of the timeout, at
// least 1 s; either way strictly below the requested timeout.
bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error);

}  // namespace cli
