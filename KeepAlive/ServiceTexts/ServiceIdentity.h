// How the keep-alive's service is known to the service manager and the
// event log, and what it asks of them after a crash.
#pragma once

namespace cli {

const wchar_t kServiceName[] = L"Tarrow_WDT_KeepAlive";  // also the event source
const char kServiceNameText[] = "Tarrow_WDT_KeepAlive";
const wchar_t kServiceDisplayName[] = L"Tarrow watchdog keep-alive";
const wchar_t kServiceDescription[] =
    L"Feeds the Tarrow board's hardware watchdog while the configured health checks pass, "
    L"so that the board resets a machine whose application has hung.";

// Failure actions, for crashes only: a clean stop reports itself stopped.
const unsigned long kRestartDelayMs = 5000;
const unsigned kRestartCount = 2;
const unsigned long kFailureResetSeconds = 24 * 60 * 60;

}  // namespace cli
