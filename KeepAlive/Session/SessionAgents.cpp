#include "KeepAlive/Session/SessionAgents.h"

#include <windows.h>

#include <ntsecapi.h>

#include <vector>

#include "KeepAlive/Agent/AgentMessages.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Session/AgentPipe.h"
#include "KeepAlive/Session/SessionChanges.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

const unsigned long kNoSession = 0xFFFFFFFF;
// What the agent's own wait leaves for the answer to come back.
const unsigned long long kAnswerMarginMs = 250;
// How long an agent whose pipe broke is given to be seen ending.
const unsigned long long kDyingMs = 100;

bool RandomToken(std::string &token) {
    unsigned char random[kAgentTokenDigits / 2];
    if (!RtlGenRandom(random, sizeof random)) return false;
    static const char kDigits[] = "0123456789abcdef";
    token.clear();
    for (unsigned char byte : random) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 15];
    }
    return true;
}

// The user a process runs as: the pipe is opened to that user alone.
bool UserOf(HANDLE process, std::vector<BYTE> &user) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return false;
    Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    user.resize(size);
    return GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size) != FALSE;
}

std::wstring OwnProgram() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

struct SessionAgents::Agent {
    StartedProgram program;
    unsigned long session = kNoSession;
    AgentPipe pipe;
};

namespace {

bool Alive(const SessionAgents::Agent &agent) {
    return WaitForSingleObject(agent.program.process.Get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

SessionAgents::SessionAgents(std::unique_ptr<UserProgramStarter> starter, const std::wstring &program)
    : m_starter(std::move(starter)), m_program(program), m_changesSeen(SessionChangeCount()) {}

SessionAgents::~SessionAgents() { EndAgent(); }

unsigned long SessionAgents::AgentId() const { return m_agent ? m_agent->program.id : 0; }

void SessionAgents::EndAgent() {
    if (!m_agent) return;
    // Closing the pipe ends it too; this ends one that hangs.
    TerminateProcess(m_agent->program.process.Get(), 1);
    m_agent.reset();
}

bool SessionAgents::StartAgent(unsigned long session, std::string &why) {
    std::string token;
    if (!RandomToken(token)) {
        why = WindowsErrorText(GetLastError());
        return false;
    }
    auto agent = std::make_unique<Agent>();
    agent->session = session;
    ProgramToStart request;
    request.program = m_program;
    request.arguments = Wide(std::string(kAgentCommand) + " " + token);
    request.window = false;
    // Held until its pipe is there, made for its user alone.
    request.suspended = true;
    if (!m_starter->Start(request, agent->program, why)) return false;
    std::vector<BYTE> user;
    unsigned long error = 0;
    if (!UserOf(agent->program.process.Get(), user)) error = GetLastError();
    else if (!agent->pipe.Create(Wide(AgentPipeName(token)),
                                 reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid, error)) {
    } else if (ResumeThread(agent->program.thread.Get()) == static_cast<DWORD>(-1)) {
        error = GetLastError();
    } else {
        m_agent = std::move(agent);
        return true;
    }
    TerminateProcess(agent->program.process.Get(), 1);
    why = WindowsErrorText(error);
    return false;
}

CheckResult SessionAgents::Ask(const std::string &image, unsigned timeoutSeconds, const StopSignal &stop) {
    const unsigned long long deadline = GetTickCount64() + timeoutSeconds * 1000ull;
    const unsigned long changes = SessionChangeCount();
    if (changes != m_changesSeen) {
        // Another user may sit at the console, in the same session even.
        m_changesSeen = changes;
        EndAgent();
    }
    const unsigned long session = m_starter->SessionId();
    if (session == kNoSession) {
        EndAgent();
        return Failing(NobodyAtConsoleText());
    }
    const CheckResult silent = Failing(AgentNoAnswerText(image, timeoutSeconds));
    // An agent found dead, before the question or during it, is replaced
    // at once: the round goes on with a new one.
    for (int agents = 0; agents < 2; ++agents) {
        if (m_agent && (m_agent->session != session || !Alive(*m_agent))) EndAgent();
        if (!m_agent) {
            std::string why;
            if (!StartAgent(session, why))
                return Failing(why == NobodyAtConsoleText() ? why : AgentNotStartedText(image, why));
        }
        // An agent still starting keeps its pipe for the next round.
        const PipeEnd connected = m_agent->pipe.Connect(m_agent->program.id, deadline, stop, m_refused);
        if (connected == PipeEnd::Stopped) return Stopped();
        if (connected == PipeEnd::TimedOut) return silent;
        if (connected == PipeEnd::Done) {
            const unsigned long long now = GetTickCount64();
            const unsigned long long left = deadline > now ? deadline - now : 0;
            const unsigned long long wait = left > 2 * kAnswerMarginMs ? left - kAnswerMarginMs : left / 2;
            if (wait == 0) return silent;
            std::string answer;
            WindowFinding finding;
            const PipeEnd asked =
                m_agent->pipe.Ask(AgentQuestion(image, static_cast<unsigned long>(wait)), answer, deadline, stop);
            if (asked == PipeEnd::Done && ReadAgentAnswer(answer, finding))
                return WindowCheckResult(image, finding, timeoutSeconds);
            if (asked == PipeEnd::Stopped) {
                EndAgent();  // its answer is not waited for
                return Stopped();
            }
            if (asked == PipeEnd::TimedOut) {
                // A question left unanswered would be taken for the next one's answer.
                EndAgent();
                return silent;
            }
        }
        // Its pipe breaks a moment before the process is seen to end.
        const unsigned long long now = GetTickCount64();
        const unsigned long long left = deadline > now ? deadline - now : 0;
        const bool died = WaitForSingleObject(m_agent->program.process.Get(),
                                              static_cast<DWORD>(left < kDyingMs ? left : kDyingMs)) == WAIT_OBJECT_0;
        EndAgent();
        if (!died) return silent;
    }
    return silent;
}

WindowAsker AskThroughSessionAgent(std::unique_ptr<UserProgramStarter> starter) {
    const auto agents = std::make_shared<SessionAgents>(std::move(starter), OwnProgram());
    return [agents](const std::string &image, unsigned timeoutSeconds, const StopSignal &stop) {
        return agents->Ask(image, timeoutSeconds, stop);
    };
}

}  // namespace cli
