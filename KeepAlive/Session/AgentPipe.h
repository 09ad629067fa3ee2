// The service's end of one session agent's pipe: made before the agent runs,
// under a random name, open to SYSTEM and the agent's user and no one else,
// one instance, local clients only. The one client it keeps is the agent's
// process; any other is disconnected. Every wait ends by a deadline, so a
// silent agent never holds a round.
#pragma once

#include <string>

#include "KeepAlive/Health/StopSignal.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

enum class PipeEnd {
    Done,
    TimedOut,
    Failed,
    Stopped,  // a stop came first
};

class AgentPipe {
public:
    AgentPipe() = default;
    AgentPipe(const AgentPipe &) = delete;
    AgentPipe &operator=(const AgentPipe &) = delete;

    // `user` is the agent's user SID. False with the Windows error.
    bool Create(const std::wstring &name, void *user, unsigned long &error);
    // Until the agent (process `agentId`) is the client, or `deadline`
    // (GetTickCount64), or a stop. Another process connected is let go, and
    // counted in `refused`.
    PipeEnd Connect(unsigned long agentId, unsigned long long deadline, const StopSignal &stop,
                    unsigned long &refused);
    // One question, one answer, both by `deadline` or a stop.
    PipeEnd Ask(const std::string &question, std::string &answer, unsigned long long deadline, const StopSignal &stop);

private:
    Handle m_pipe;
    Handle m_event;  // for the overlapped waits
    bool m_connected = false;
};

}  // namespace cli
