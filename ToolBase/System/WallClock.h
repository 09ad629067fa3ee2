// The local wall clock, as the records and the metrics keep it.
#pragma once

#include "ToolBase/Texts/WallTime.h"

namespace cli {

WallTime WallClockNow();

}  // namespace cli
