// The one-shot commands: each makes its library calls and reports them.
#pragma once

#include "Cli/CommandLine/CommandLine.h"

namespace cli {

// Lines, --json or --prometheus; it only reads, the time-out status stays.
int RunStatus(const Command &command);
// The reset history, newest first, as lines or --json.
int RunHistory(bool json);
// SetActive, SetMode, SetCounter, Trigger and Clear.
int RunChange(const Command &command);
int RunVersion();

}  // namespace cli
