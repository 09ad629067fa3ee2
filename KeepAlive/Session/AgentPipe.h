// The service's end of one session agent's pipe: made before the agent runs,
// under a random name, open to SYSTEM and the agent's user and no one else,
// one instance, local clients only. The one client it keeps is the agent's
// process; any other is disconnected. Every wait ends by a deadline, so a
// silent agent never holds a round.
#pragma once

#include <string>

#include "ToolBase/System/UniqueHandle.h"

namespace cli {

enum class PipeEnd { Done, TimedOut, Failed };

class AgentPipe {
public:
    AgentPipe() = default;
    AgentPipe(const AgentPipe &) = delete;
    AgentPipe &operator=(const AgentPipe &) = delete;

    // `user` is the agent's user SID. False with the Windows error.
    bool Create(const std::wstring &name, void *user, unsigned long &error);
    // Until the agent (process `agentId`) is the client, or `deadline`
    // (GetTickCount64). Another process connected is let go, and counted in
    // `refused`.
    PipeEnd Connect(unsigned long agentId, unsigned long long deadline, unsigned long &refused);
    // One question, one answer, both by `deadline`.
    PipeEnd Ask(const std::string &question, std::string &answer, unsigned long long deadline);

private:
    Handle m_pipe;
    Handle m_event;  // for the overlapped waits
    bool m_connected = false;
};

}  // namespace cli
