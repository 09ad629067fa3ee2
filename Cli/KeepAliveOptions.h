// The keep-alive's options, as `keepalive` and the service's commands take
// them: parsed completely and checked before anything touches the board.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "KeepAlive/KeepAlivePlan.h"

namespace cli {

// The options in one line, for messages.
extern const char kKeepAliveOptionsUsage[];

// Parses args[first..] into `plan`. "--name value" and "--name=value" alike.
// On failure `error` is one line: what was wrong and what is accepted.
bool ParseKeepAliveOptions(const std::vector<std::string> &args, size_t first, KeepAlivePlan &plan,
                           std::string &error);

}  // namespace cli
