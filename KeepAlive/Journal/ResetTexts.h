// What the tool says about watchdog resets: the reason a reset is given from
// the last health record, the line said once at the start after one, and what
// `status` and `history` show. Lines have no line break.
#pragma once

#include <string>
#include <vector>

#include "KeepAlive/Journal/LastHealth.h"
#include "KeepAlive/Journal/ResetHistory.h"

namespace cli {

// `last` is the health record found at the start; null when there was none.
std::string ResetReason(const LastHealth *last);
// SelfTest when the record is the self-test's: the reset it asked for.
ResetKind ResetKindFor(const LastHealth *last);
// The reason when a record is there but cannot be read (another program holds it).
std::string UnreadableRecordReason();
// "the previous restart was caused by the watchdog: REASON"
std::string PreviousRestartLine(const std::string &reason);
// "the self-test reset the machine as expected: ..." for a self-test's reset.
std::string SelfTestResetLine(const std::string &reason);
// "Last reset : by the watchdog at LOCAL TIME (N in all since DATE): REASON";
// the watchdog's resets alone, as are ResetsJson's.
std::string LastResetLine(const ResetHistory &history);
// {"total":N,"last":{"time":"ISO 8601","kind":"watchdog"|"selftest","reason":"..."}} or {"total":0,"last":null}
std::string ResetsJson(const ResetHistory &history);
// `history`: a summary line with each kind's count, then one line per
// entry, newest first: "TIME  restart by the keep-alive: REASON".
std::vector<std::string> HistoryLines(const ResetHistory &history);
// Said by `history` when a copy of the history cannot be read: what it shows may not be the newest.
std::string HistoryNotKnownText();
// {"total":N,"first":"ISO 8601"|null,"resets":[{"time":...,"kind":"watchdog"|"restart"|"repair"|"selftest","reason":...}, newest first]}
std::string HistoryJson(const ResetHistory &history);

}  // namespace cli
