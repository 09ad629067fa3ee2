// Changes of the console's user, as the service manager tells the service
// (SERVICE_CONTROL_SESSIONCHANGE): its control handler notes them, and the
// session agents' keeper, on the round's thread, ends the agent of the user
// who left at its next question.
#pragma once

namespace cli {

// Whether a session change of this kind (WTS_SESSION_LOGON, ...) may change
// who sits at the console: logon, logoff, and a session taking or leaving
// the console (switching users). Locking the screen does not.
bool ChangesConsoleUser(unsigned long eventType);

// From the control handler's thread.
void NoteSessionChange();
// How many were noted since the process began.
unsigned long SessionChangeCount();

}  // namespace cli
