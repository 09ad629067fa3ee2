// The service's agent in the user's session, kept for the window checks.
// Services run in session 0 and cannot see the user's windows, so the
// service starts `Tarrow_WDT_Cli.exe session-agent TOKEN` in the active
// console session as the user logged on there (UserProgramStarter), and
// asks it over a pipe of its own (AgentPipe). The agent runs with the
// user's rights, answers only window questions and starts nothing; it ends
// when its pipe does, and so with the service.
//
// The keeper follows the console: a change of its user that the service
// manager reports ends the agent at the next question, and so does another
// session at the console or an agent that died; the question then starts a
// new one. With nobody logged on, the check fails with that reason. Every
// question ends within its check's time-out, whatever the agent does: one
// that does not answer in time is ended, and the next question starts anew.
#pragma once

#include <memory>
#include <string>

#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Session/UserProgramStarter.h"

namespace cli {

class SessionAgents {
public:
    // `program`: the tool itself, which `session-agent` makes the agent.
    SessionAgents(std::unique_ptr<UserProgramStarter> starter, const std::wstring &program);
    ~SessionAgents();  // the agent ends with its keeper
    SessionAgents(const SessionAgents &) = delete;
    SessionAgents &operator=(const SessionAgents &) = delete;

    // The windows of `image`, as the agent finds them, within `timeoutSeconds`
    // in all; Stopped at once on a stop.
    CheckResult Ask(const std::string &image, unsigned timeoutSeconds, const StopSignal &stop = StopSignal());

    // The agent's process now; 0 for none. For tests.
    unsigned long AgentId() const;
    // Clients other than the agent that its pipes let go.
    unsigned long Refused() const { return m_refused; }

    struct Agent;

private:
    bool StartAgent(unsigned long session, std::string &why);
    void EndAgent();

    std::unique_ptr<UserProgramStarter> m_starter;
    std::wstring m_program;
    std::unique_ptr<Agent> m_agent;
    unsigned long m_changesSeen;
    unsigned long m_refused = 0;
};

// The service's window asker: one keeper for all its window checks, with
// this program as the agent; it lives as long as the checks hold it.
WindowAsker AskThroughSessionAgent(std::unique_ptr<UserProgramStarter> starter);

}  // namespace cli
