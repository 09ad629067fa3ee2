// --restart-app's two moves: every process whose image is the program's
// file name ends, each with its children; then the program starts again, in
// its own folder, where the user sees it (UserProgramStarter).
#pragma once

#include <string>

#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Session/UserProgramStarter.h"

namespace cli {

// Ends every process named `imageName` (case-insensitive) but this one,
// and every process they started, then waits up to `waitMs` for all of them
// to be gone, or a stop. Ending what cannot be opened is left to the start
// that follows.
void EndProcessesNamed(const std::wstring &imageName, unsigned long waitMs, const StopSignal &stop);

// `program` (a full path) with `arguments`, in the program's folder; false
// with why in a few words.
bool StartApp(UserProgramStarter &starter, const std::wstring &program, const std::wstring &arguments,
              std::string &why);

}  // namespace cli
