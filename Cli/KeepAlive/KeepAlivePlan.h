// What a keep-alive writes to the chip, worked out from the requested timeout
// and interval before anything touches the board.
#pragma once

#include <string>
#include <vector>

namespace cli {

enum CountUnit { kUnitSecond = 0, kUnitMinute = 1 };  // the chip's count-mode values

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
    unsigned long long startupGraceSeconds = 0;  // feeds whatever the checks say until then

    // What a shutdown leaves on the board: counter 0 (the default), or a count
    // chosen by the same rules as the timeout's.
    CountUnit shutdownUnit = kUnitSecond;
    unsigned shutdownCounter = 0;
    unsigned shutdownSeconds = 0;

    std::string logFile;  // empty: events go to the console
};

// What --timeout accepts, for messages.
extern const char kTimeoutAccepted[];

// The option's duration, above zero; otherwise `error` says what was wrong
// and what is `accepted`.
bool ParseNonZeroDuration(const char *option, const std::string &text, const std::string &accepted,
                          unsigned long long &seconds, std::string &error);

// Seconds up to 255 s; above that whole minutes rounded up, so the watchdog
// never fires before the requested time; more than 255 minutes is refused.
// On failure `error` names what was wrong and what is accepted.
bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error);

// The refresh interval: given (`intervalText` non-empty) or a third of the
// timeout, at least 1 s; either way strictly below the requested timeout.
bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error);

// --shutdown-timeout: "0" leaves counter 0; anything else as --timeout.
bool ChooseShutdownCount(const std::string &text, KeepAlivePlan &plan, std::string &error);

// Whether the plan watches anything beyond its own process.
bool HasHealthChecks(const KeepAlivePlan &plan);

}  // namespace cli
