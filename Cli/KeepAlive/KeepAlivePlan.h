// What a keep-alive writes to the chip, worked out from the requested timeout
// and interval before anything touches the board.
#pragma once

#include <string>

namespace cli {

enum CountUnit { kUnitSecond = 0, kUnitMinute = 1 };  // the chip's count-mode values

struct KeepAlivePlan {
    unsigned requestedSeconds;
    CountUnit unit;
    unsigned counter;           // 1..255 in `unit`
    unsigned effectiveSeconds;  // counter times the unit: never below the request
    unsigned intervalSeconds;   // 0 < interval < requested timeout
    bool disableOnExit;
};

// What --timeout accepts, for messages.
extern const char kTimeoutAccepted[];

// Seconds up to 255 s; above that whole minutes rounded up, so the watchdog
// never fires before the requested time; more than 255 minutes is refused.
// On failure `error` names what was wrong and what is accepted.
bool ChooseCount(const std::string &timeoutText, KeepAlivePlan &plan, std::string &error);

// The refresh interval: given (`intervalText` non-empty) or a third of the
// timeout, at least 1 s; either way strictly below the requested timeout.
bool ChooseInterval(const std::string &intervalText, KeepAlivePlan &plan, std::string &error);

}  // namespace cli
