// The watchdog's four quantities in the utility's words, and as JSON for scripts.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Journal/ResetHistory.h"

namespace cli {

struct WatchdogState {
    int active;   // results of the library's get operations
    int mode;
    int counter;
    int status;
};

// "?" stands for any value outside the quantity's range.
std::string ActiveText(int active);
std::string ModeText(int mode);
std::string CounterText(int counter);
std::string StatusText(int status);

// `nowTick` is the system's tick count (GetTickCount64) as status reads the
// record: a keep-alive whose last round is older than the record's limit is
// not responding, whatever its record says.

// False once its last round (or its start) is older than its record's limit:
// the text says "not responding", JSON and the metrics say so too.
bool KeepAliveResponding(const KeepAliveOwner &keepAlive, unsigned long long nowTick);

// The running keep-alive, or null when none runs: "not running", or
// "console, process 12, timeout 90 s, interval 30 s, checks passing" (or
// "failing: <the first failing check>", "checks not run yet", "not
// responding for N s"); service instead of console; then ", paused until
// 14:05 (REASON)" and ", held after 3 restarts within 1 h: ..." as far as
// either holds, and its step when it acts on a failure ("; repairing
// (attempt 1 of 2): restart-app C:\HMI\hmi.exe").
std::string KeepAliveStatusText(const KeepAliveOwner *keepAlive, unsigned long long nowTick);

// Six lines: "Active : ...", "Mode : ...", "Counter : ...", "Status : ...",
// "Keep-alive : ...", "Last reset : ...".
std::string FormatStatusLines(const WatchdogState &state, const KeepAliveOwner *keepAlive,
                              unsigned long long nowTick, const ResetHistory &resets = ResetHistory());
// One line: {"active":0|1,"mode":0|1,"counter":0-255,"status":0|1,"keepalive":null}, or with
// "keepalive":{"pid":N,"service":true|false,"timeout":T,"interval":S,"healthy":true|false|null,
// "responding":true|false,"waiting":null|"why the board is not armed yet","held":true|false,
// "paused":null|{"until":"ISO 8601","reason":"..."|null},
// "eventLog":null|"why the service's event log failed",
// "step":null|"repairing (attempt 1 of 2): ..."}; healthy is null
// before the first round; then "resets" as ResetsJson gives it.
std::string FormatStatusJson(const WatchdogState &state, const KeepAliveOwner *keepAlive,
                             unsigned long long nowTick, const ResetHistory &resets = ResetHistory());

}  // namespace cli
