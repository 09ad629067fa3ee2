// Where a program meant for the user is started. The console keep-alive
// starts it as itself, in its own session. The service runs in session 0,
// where nobody sees a window, so it starts it in the active console session
// as the user logged on there: the one way a service can show a window.
// A seam, so that the code that follows sessions runs on a fake in tests:
// Wine has no session 0 isolation.
#pragma once

#include <memory>
#include <string>

#include "ToolBase/System/UniqueHandle.h"

namespace cli {

struct ProgramToStart {
    std::wstring program;    // a full path: no search, no shorter prefix of a path with spaces
    std::wstring arguments;  // as typed after it, may be empty
    std::wstring folder;     // the working folder; empty: the program's own
    bool window = true;      // false: no console window either
    bool suspended = false;  // the caller resumes `thread`, after putting it in a job, say
};

struct StartedProgram {
    Handle process;
    Handle thread;
    unsigned long id = 0;
};

class UserProgramStarter {
public:
    virtual ~UserProgramStarter() = default;
    // The session it starts programs in; 0xFFFFFFFF: none (nobody at the console).
    virtual unsigned long SessionId() = 0;
    // False with why in a few words: "nobody is logged on at the console",
    // "Windows error 2".
    virtual bool Start(const ProgramToStart &request, StartedProgram &started, std::string &why) = 0;
};

// The console keep-alive's: CreateProcessW, as itself.
std::unique_ptr<UserProgramStarter> StarterAsSelf();
// The service's: WTSGetActiveConsoleSessionId, WTSQueryUserToken,
// CreateEnvironmentBlock, then CreateProcessAsUserW on winsta0\default.
std::unique_ptr<UserProgramStarter> StarterInConsoleSession();

}  // namespace cli
