/*
 * Keeps one process-wide count of noted changes; a reader compares it with the count it saw last,
 * so several changes between two looks are met as one.
 */
#include "KeepAlive/Session/SessionChanges.h"

#include <windows.h>
#include <wtsapi32.h>

namespace cli {

namespace {

volatile LONG g_changes = 0;

}  // namespace

bool ChangesConsoleUser(unsigned long eventType) {
    return eventType == WTS_CONSOLE_CONNECT || eventType == WTS_CONSOLE_DISCONNECT ||
           eventType == WTS_SESSION_LOGON || eventType == WTS_SESSION_LOGOFF;
}

void NoteSessionChange() { InterlockedIncrement(&g_changes); }

unsigned long SessionChangeCount() { return static_cast<unsigned long>(InterlockedCompareExchange(&g_changes, 0, 0)); }

}  // namespace cli
