// --restart-app's two moves: every process that runs the program's very
// file in the session where it starts again ends, each with its children;
// then the program starts again, in its own folder, where the user sees it
// (UserProgramStarter). Copies elsewhere and other sessions' processes stay.
#pragma once

#include <string>

#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Session/UserProgramStarter.h"

namespace cli {

// Ends every process in session `sessionId` whose image is `program` (a
// full path, compared without case) but this one, and every process they
// started, then waits up to `waitMs` for all of them to be gone, or a stop.
// Ending what cannot be opened is left to the start that follows.
void EndProgram(const std::wstring &program, unsigned long sessionId, unsigned long waitMs, const StopSignal &stop);

// `program` (a full path) with `arguments`, in the program's folder; false
// with why in a few words.
bool StartApp(UserProgramStarter &starter, const std::wstring &program, const std::wstring &arguments,
              std::string &why);

}  // namespace cli
