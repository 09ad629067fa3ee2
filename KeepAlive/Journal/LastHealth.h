// The keep-alive's last words: its health as it last changed, kept in a small
// file so that the start after a watchdog reset can say which check had been
// failing. The file's text is made and read here; writing it is the run's.
#pragma once

#include <string>

#include "ToolBase/Texts/WallTime.h"

namespace cli {

// Restarting: the keep-alive is about to ask Windows to restart, for `failure`.
// SelfTest: `selftest --reset` armed the watchdog and stopped feeding it, so
// a reset that follows is the one it asked for; SelfTestFailed: the machine
// kept running, and a later reset is not the self-test's (`failure` says what it found).
enum class RecordedHealth { Passing, CheckFailing, RefreshFailing, Stopped, Restarting, SelfTest, SelfTestFailed };

struct LastHealth {
    WallTime time;  // when the health changed
    RecordedHealth health;
    // CheckFailing: the first failing check with its reason; RefreshFailing:
    // why; Restarting: why the keep-alive restarts Windows.
    std::string failure;
    WallTime since;                       // when the failure began (failing states)
    unsigned long long boardLeftSeconds;  // what the board had left at `time`
    // How often it was written: of several copies the highest is the newest.
    unsigned long long sequence = 0;
};

std::string FormatLastHealth(const LastHealth &record);
// False for a missing, cut or otherwise unreadable record: no record then.
bool ParseLastHealth(const std::string &text, LastHealth &record);

}  // namespace cli
