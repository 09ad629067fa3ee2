// A library result with the reason the library gives for -1 through the
// thread's last error, for messages that name a busy bus as such.
#pragma once

namespace cli {

// kResultBusBusy for -1 with ERROR_BUSY; any other result as it is. Call it
// right after the library call, before anything else sets the last error.
int Explained(int result);

}  // namespace cli
