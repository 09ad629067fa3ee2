// Process exit statuses; scripts branch on them, so they never change meaning.
#pragma once

namespace cli {

enum ExitCode {
    kExitSuccess = 0,
    kExitFailure = 1,              // e.g. no keep-alive to stop, or it did not end in time
    kExitBadInput = 2,             // nothing was sent to the board
    kExitProviderUnavailable = 3,  // the library answered -1
    kExitOutOfRange = 4,           // the library answered -2
    kExitKeepAliveRunning = 5,     // another keep-alive holds the machine
};

}  // namespace cli
