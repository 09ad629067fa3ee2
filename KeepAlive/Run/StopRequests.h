// How a keep-alive is asked to stop from inside its own process: the
// service's control handler (a stop, or the system's shutdown) and the
// console's signals. `keepalive stop` from elsewhere signals the instance's
// named event instead.
#pragma once

namespace cli {

// Thread-safe; for the service's control handler. A clean stop, exactly like `keepalive stop`.
void RequestKeepAliveStop();

// Thread-safe; for pre-shutdown. Stops the run, which leaves --shutdown-timeout on the board
// (counter 0 when it is 0, the default; else T2 in the keep-alive's unit rules) instead of
// what --disable-on-exit says.
void RequestKeepAliveShutdown();

// For the run. The event the two requests above signal; made before a run
// starts, a request stops it at its first wait.
void *StopRequestEvent();
bool ShutdownRequested();
// Ctrl+C, Ctrl+Break, closing the console and shutdown signal `stopEvent`;
// for closing and shutdown the handler then waits for `finishedEvent`.
void ListenToConsole(void *stopEvent, void *finishedEvent);
// A request belongs to the run it ended.
void ForgetStopRequests();

}  // namespace cli
