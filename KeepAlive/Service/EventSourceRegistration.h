// The event source under which the service logs: the registry key that
// tells Event Viewer where the message table is.
#pragma once

#include <string>

namespace cli {

// Points the source at `programPath`; returns the Win32 error, 0 on success.
unsigned long RegisterKeepAliveEventSource(const std::wstring &programPath);
// Whether the source's key is there, naming a message file.
bool KeepAliveEventSourceRegistered();
// Removes the source's key; a key already gone is success.
unsigned long RemoveKeepAliveEventSource();

}  // namespace cli
