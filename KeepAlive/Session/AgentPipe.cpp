#include "KeepAlive/Session/AgentPipe.h"

#include <windows.h>

#include <vector>

#include "KeepAlive/Agent/AgentMessages.h"

namespace cli {

namespace {

// What the agent may do with the pipe: read, write its messages, set its
// read mode. Not FILE_CREATE_PIPE_INSTANCE: no second instance by its user.
const DWORD kAgentAccess = FILE_GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

// SYSTEM and `user`, nobody else.
class PipeSecurity {
public:
    explicit PipeSecurity(void *user) {
        DWORD size = SECURITY_MAX_SID_SIZE;
        if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system, &size)) return;
        const DWORD aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                              GetLengthSid(m_system) + GetLengthSid(user);
        m_acl.resize(aclSize);
        ACL *acl = reinterpret_cast<ACL *>(m_acl.data());
        if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, m_system) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, kAgentAccess, user) ||
            !InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE))
            return;
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        m_ready = true;
    }
    // Null when it could not be built: then no pipe is made.
    SECURITY_ATTRIBUTES *Attributes() { return m_ready ? &m_attributes : nullptr; }

private:
    BYTE m_system[SECURITY_MAX_SID_SIZE] = {};
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
    bool m_ready = false;
};

// Waits for an overlapped call on `pipe` (`begun`: what it returned) until
// `deadline` or a stop; cancels it then.
PipeEnd Finish(HANDLE pipe, OVERLAPPED &overlapped, BOOL begun, unsigned long long deadline, const StopSignal &stop,
               DWORD &bytes) {
    if (begun) return GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) ? PipeEnd::Done : PipeEnd::Failed;
    if (GetLastError() != ERROR_IO_PENDING) return PipeEnd::Failed;
    const unsigned long long now = GetTickCount64();
    const DWORD left = deadline > now ? static_cast<DWORD>(deadline - now) : 0;
    std::vector<HANDLE> waits(1, overlapped.hEvent);
    for (unsigned long i = 0; i < stop.count; ++i) waits.push_back(stop.events[i]);
    const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, left);
    if (wait == WAIT_OBJECT_0)
        return GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) ? PipeEnd::Done : PipeEnd::Failed;
    CancelIoEx(pipe, &overlapped);
    // The call lets go of `overlapped` only once it has ended.
    GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
    // A wait that failed is the pipe's fault, not a stop.
    if (wait == WAIT_FAILED) return PipeEnd::Failed;
    return wait == WAIT_TIMEOUT ? PipeEnd::TimedOut : PipeEnd::Stopped;
}

}  // namespace

bool AgentPipe::Create(const std::wstring &name, void *user, unsigned long &error) {
    PipeSecurity security(user);
    m_event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!security.Attributes() || !m_event.Valid()) {
        error = GetLastError();
        return false;
    }
    // First instance: a pipe of that name made by anyone else fails this.
    m_pipe.Reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                  kAgentMessageBytes, kAgentMessageBytes, 0, security.Attributes()));
    if (!m_pipe.Valid()) {
        error = GetLastError();
        return false;
    }
    return true;
}

PipeEnd AgentPipe::Connect(unsigned long agentId, unsigned long long deadline, const StopSignal &stop,
                           unsigned long &refused) {
    while (!m_connected) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = m_event.Get();
        ResetEvent(m_event.Get());
        DWORD bytes = 0;
        const BOOL begun = ConnectNamedPipe(m_pipe.Get(), &overlapped);
        const DWORD error = begun ? ERROR_SUCCESS : GetLastError();
        if (error == ERROR_NO_DATA) {
            // A client came and went before the call: the instance is free again.
            DisconnectNamedPipe(m_pipe.Get());
            if (GetTickCount64() >= deadline) return PipeEnd::TimedOut;
            continue;
        }
        // A client that came before the call is connected already.
        const PipeEnd end = error == ERROR_PIPE_CONNECTED ? PipeEnd::Done
                                                          : Finish(m_pipe.Get(), overlapped, begun, deadline, stop, bytes);
        if (end != PipeEnd::Done) return end;
        ULONG client = 0;
        if (GetNamedPipeClientProcessId(m_pipe.Get(), &client) && client == agentId) {
            m_connected = true;
            break;
        }
        ++refused;
        DisconnectNamedPipe(m_pipe.Get());
        if (GetTickCount64() >= deadline) return PipeEnd::TimedOut;
    }
    return PipeEnd::Done;
}

PipeEnd AgentPipe::Ask(const std::string &question, std::string &answer, unsigned long long deadline,
                       const StopSignal &stop) {
    if (!m_connected || question.size() > kAgentMessageBytes) return PipeEnd::Failed;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = m_event.Get();
    ResetEvent(m_event.Get());
    DWORD bytes = 0;
    PipeEnd end = Finish(m_pipe.Get(), overlapped,
                         WriteFile(m_pipe.Get(), question.data(), static_cast<DWORD>(question.size()), nullptr, &overlapped),
                         deadline, stop, bytes);
    if (end != PipeEnd::Done) return end;
    if (bytes != question.size()) return PipeEnd::Failed;
    char buffer[kAgentMessageBytes];
    overlapped = {};
    overlapped.hEvent = m_event.Get();
    ResetEvent(m_event.Get());
    // A message longer than any answer fails (ERROR_MORE_DATA).
    end = Finish(m_pipe.Get(), overlapped, ReadFile(m_pipe.Get(), buffer, sizeof buffer, nullptr, &overlapped), deadline,
                 stop, bytes);
    if (end != PipeEnd::Done) return end;
    answer.assign(buffer, bytes);
    return PipeEnd::Done;
}

}  // namespace cli
