// What a keep-alive does, worked out from its options before anything
// touches the board: the count it writes, when, and what it checks.
#pragma once

#include <string>
#include <vector>

namespace cli {

enum CountUnit { kUnitSecond = 0, kUnitMinute = 1 };  // the chip's count-mode values

// The brake's default, 3 within 1 h, and its bounds: the history lists no
// more than 50 entries, and a hold ends only after a window of passing checks.
const unsigned kDefaultResetLimitCount = 3;
const unsigned long long kDefaultResetLimitSeconds = 3600;
const unsigned kLargestResetLimitCount = 50;
const unsigned long long kLongestResetLimitSeconds = 24 * 3600;

struct KeepAlivePlan {
    unsigned requestedSeconds;
    CountUnit unit;
    unsigned counter;           // 1..255 in `unit`
    unsigned effectiveSeconds;  // counter times the unit: never below the request
    unsigned intervalSeconds;   // 0 < interval < requested timeout
    bool disableOnExit;

    // Health checks: a round feeds the watchdog only when every one given passes.
    std::vector<std::string> requiredProcesses;  // image names, case-insensitive
    std::vector<std::string> heartbeatFiles;
    unsigned long long heartbeatAgeSeconds = 0;  // the largest age; T unless given
    std::vector<std::string> checkCommands;
    unsigned checkTimeoutSeconds = 0;            // per command; the interval unless given
    unsigned long long minFreeMemoryMB = 0;      // 0: not checked
    std::vector<std::string> responsiveWindows;  // image names, case-insensitive
    unsigned windowTimeoutSeconds = 0;           // each window check at its slowest; 5 s or less unless given
    unsigned long long startupGraceSeconds = 0;  // feeds whatever the checks say until then

    // What a shutdown leaves on the board: counter 0 (the default), or a count
    // chosen by the same rules as the timeout's.
    CountUnit shutdownUnit = kUnitSecond;
    unsigned shutdownCounter = 0;
    unsigned shutdownSeconds = 0;

    // The brake on a reset loop: a start that finds this many watchdog
    // resets and restarts by the keep-alive within the window is held (it
    // feeds whatever the checks say). 0: off.
    unsigned resetLimitCount = kDefaultResetLimitCount;
    unsigned long long resetLimitSeconds = kDefaultResetLimitSeconds;

    std::string logFile;  // empty: events go to the console
    unsigned long long logMaxBytes = 1024 * 1024;  // then FILE.1 takes it, and a new one begins
    std::string metricsFile;  // empty: no metrics written

    // What a failure meets before the board resets (RecoveryPlan.h): repairs,
    // each attempt fed while it runs and for the grace after it, then an
    // orderly restart of Windows.
    std::string restartApp;     // "PATH [ARGS]": ends PATH's processes, starts it again; empty: none
    std::string repairCommand;  // run like a check command; empty: none
    unsigned repairTimeoutSeconds = 60;
    unsigned repairMaximum = 1;                 // attempts per failure
    unsigned long long repairAfterSeconds = 0;  // failing this long before the first attempt
    unsigned long long repairGraceSeconds = 0;  // fed after an attempt ends, for the checks to pass
    bool restartOnFailure = true;               // --on-failure restart; false: the board resets
    // What the board counts once Windows accepted the restart: a restart that hangs is reset.
    CountUnit restartUnit = kUnitMinute;
    unsigned restartCounter = 10;
    unsigned restartSeconds = 600;
};

// How long each heartbeat file's check waits for the file system to answer
// (a share that hangs must not hold the round); its check fails after that.
const unsigned kHeartbeatAnswerMs = 500;

// Windows calls a window hung when its thread has taken no message for this long (IsHungAppWindow).
const unsigned kHungWindowSeconds = 5;

// What one count of the counter is worth in `unit` (a count-mode value).
inline unsigned long long SecondsPerCount(int unit) { return unit == kUnitMinute ? 60 : 1; }

// Seconds up to 255 s; above that whole minutes rounded up, so the watchdog
// never fires before the requested time. False beyond 255 minutes.
bool CountFor(unsigned long long seconds, CountUnit &unit, unsigned &counter, unsigned &effectiveSeconds);

}  // namespace cli
