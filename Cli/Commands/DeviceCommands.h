// The one-shot commands: each makes its library calls and reports them.
#pragma once

#include "Commands/CommandLine.h"

namespace cli {

int RunStatus(bool json);
// SetActive, SetMode, SetCounter, Trigger and Clear.
int RunChange(const Command &command);
int RunVersion();

}  // namespace cli
