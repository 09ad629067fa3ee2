// Which console control events end a keep-alive.
#pragma once

namespace cli {

// Ctrl+C, Ctrl+Break, closing the console and shutdown stop it cleanly. A
// log-off does not: a keep-alive running as a service or scheduled task sees
// every user's log-off and must outlive them.
bool ConsoleSignalStopsKeepAlive(unsigned long controlType);

// For closing and shutdown the system ends the process as soon as the
// handler returns, so the handler must wait for the clean stop to finish.
bool ConsoleSignalEndsProcess(unsigned long controlType);

}  // namespace cli
