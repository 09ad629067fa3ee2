// The keep-alive's one-line reports: its events (start, a check failing,
// checks passing again, a failed refresh, the watchdog changed by another
// program, stop), and what `keepalive stop` and a refused second instance
// say. Event lines have no line break: the console adds one, the log a time
// stamp too.
#pragma once

#include <string>

#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

std::string KeepAliveStartedLine(const KeepAlivePlan &plan, unsigned long processId, bool service = false);
std::string KeepAliveStoppedLine(const KeepAlivePlan &plan);
// A stop while the service still waited for the board: nothing to leave.
std::string KeepAliveStoppedUnarmedLine();
// A stop for the system's shutdown: --shutdown-timeout decides, not --disable-on-exit.
std::string KeepAliveShutdownLine(const KeepAlivePlan &plan);
std::string RefreshFailedText(int result);
std::string RefreshFailedLine(int result);  // with the retry
std::string RefreshWorksLine();
// The board could not be armed (`result`): tried again every second.
std::string WaitingForBoardLine(int result);

// `failure` from HealthCheckTexts. During the grace the board is fed anyway.
std::string CheckFailingLine(const std::string &failure, bool inGrace, unsigned long long boardLeftMs,
                             unsigned long long graceLeftMs);
// The same while a repair runs or its grace lasts: the board is fed meanwhile.
std::string CheckFailingWhileRepairedLine(const std::string &failure);
std::string ChecksPassingLine();
// `active` and `unit` as read: the library's results.
std::string PlanChangedLine(const KeepAlivePlan &plan, int active, int unit);
// The same change, when putting it back failed with `result`.
// After a failure to put the plan back: it holds again.
std::string PlanHoldsAgainLine(const KeepAlivePlan &plan);
std::string PlanNotRestoredLine(const KeepAlivePlan &plan, int active, int unit, int result);
// A library call that waited `waitedMs` for the ISA bus before it ran: said once.
std::string BusWaitedLine(unsigned long long waitedMs);
// The bus held at every refresh for `heldMs` until the board would run out:
// the counter written without the lock (`result`: how that went).
std::string BusHeldPastRefreshLine(unsigned long long heldMs, int result);
// A stop whose last write failed with `result`.
std::string StopFailedLine(int result);
// `problem` as the records' writer put it: said once, the keep-alive goes on.
std::string RecordsUnavailableLine(const std::string &problem);
// The reset history cannot take the reset noticed at the start (`problem`).
std::string ResetNotRecordedLine(const std::string &problem);
// `problem` as the records' reader put it: which copy went where.
std::string HistoryMovedAsideLine(const std::string &problem);
// The same for --metrics-file.
std::string MetricsUnavailableLine(const std::string &problem);

struct LogTime {
    unsigned year, month, day, hour, minute, second;
};
// "2026-12-15 09:20:46 <line>"
std::string LogLine(const LogTime &time, const std::string &line);
std::string AnotherKeepAliveText(const KeepAliveOwner &owner);
std::string KeepAliveEndedLine(const KeepAliveOwner &owner);
std::string KeepAliveNotEndedText(const KeepAliveOwner &owner, unsigned long waitedSeconds);
// It ended, but its last write failed with `result`: the board goes on counting.
std::string KeepAliveNotLeftText(const KeepAliveOwner &owner, int result);
std::string NoKeepAliveText();
// A wait on the stop events failed with Windows' `error`.
std::string WaitFailedLine(unsigned long error);
// Programs without administrator rights made every set of the keep-alive's
// names first: the service runs without them, a console keep-alive does not run.
std::string NamesHeldByOthersText(bool service);
// The service's event log: its source could not be opened, or it refused an
// event; said on --log or the console, and in `status`.
std::string EventLogNotOpenedText(unsigned long error);
std::string EventLogRefusedText(unsigned long error);
// The line that says it: "the event log ...; events go to --log only".
std::string EventLogUnavailableLine(const std::string &problem, bool log);

// The owner page could not be mapped, so nobody could see this keep-alive.
std::string OwnerPageUnmappedText(unsigned long error);

// A folder that users other than administrators can change, so the tool run
// as an administrator writes nothing there and starts nothing from there:
// "users can change C:\app: it is a link to another place".
std::string UsersCanChangeText(const std::string &folder, bool link);
// The log's folder is one: `problem` from UsersCanChangeText. `service`: the
// events go to the event log; otherwise to the console.
std::string LogFolderRefusedLine(const std::string &problem, bool service);
// "cannot open the log file C:\app\ka.log (Windows error 5)"
std::string LogNotOpenedText(const std::string &path, unsigned long error);
// The log stopped taking lines mid-run (`problem` from LogNotOpenedText):
// it is tried again with each line.
std::string LogStoppedLine(const std::string &problem, bool service);
std::string LogWorksAgainLine(const std::string &path);
// The log could not be moved to FILE.1 (`error`): it starts again from the
// beginning instead, or when that failed too (`truncateError`, 0 when it
// worked), it grows past its size.
std::string LogNotRotatedLine(const std::string &path, unsigned long error, unsigned long truncateError);

}  // namespace cli
