// A look at a program's windows on this desktop: every visible top-level
// window without an owner, of every process with the image name in this
// session, asked whether it answers. Processes without such a window are
// passed over; "no window" only when none has one. The console keep-alive
// asks here; the service, whose desktop the user never sees, asks its agent
// in the user's session, which asks here.
#pragma once

#include <string>

#include "KeepAlive/Health/WindowFinding.h"

namespace cli {

// Waits up to `timeoutMs` in all (at least 1 ms: a wait of 0 never ends);
// the first window that is hung or does not answer in time is the finding.
WindowFinding SurveyWindows(const std::wstring &imageName, unsigned long timeoutMs);

}  // namespace cli
