#include "KeepAlive/Session/SessionAgent.h"

#include <windows.h>

#include "KeepAlive/Agent/AgentMessages.h"
#include "KeepAlive/Session/WindowSurvey.h"
#include "ToolBase/System/UniqueHandle.h"
#include "ToolBase/System/WideText.h"
#include "ToolBase/Texts/ExitCodes.h"

namespace cli {

namespace {

// The service makes the pipe before it lets the agent run; this covers a
// service slow to wait for it.
const unsigned long long kConnectWithinMs = 10000;
const DWORD kBusyWaitMs = 200;

// Its own access only (AgentPipe.cpp gives it no more): read, write, set the read mode.
const DWORD kPipeAccess = GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;

HANDLE ConnectToService(const std::wstring &name) {
    const unsigned long long deadline = GetTickCount64() + kConnectWithinMs;
    do {
        // Identification only: whoever serves the pipe cannot act as this user.
        HANDLE pipe = CreateFileW(name.c_str(), kPipeAccess, 0, nullptr, OPEN_EXISTING,
                                  SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(name.c_str(), kBusyWaitMs);
        else Sleep(kBusyWaitMs);
    } while (GetTickCount64() < deadline);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int RunSessionAgent(const std::string &token) {
    if (!IsAgentToken(token)) return kExitBadInput;
    Handle pipe(ConnectToService(Wide(AgentPipeName(token))));
    if (!pipe.Valid()) return kExitFailure;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) return kExitFailure;
    char buffer[kAgentMessageBytes];
    WindowSurvey survey;
    for (;;) {
        DWORD read = 0;
        // Fails when the service ends or lets go of the pipe, and for a message too long.
        if (!ReadFile(pipe.Get(), buffer, sizeof buffer, &read, nullptr)) break;
        std::string image;
        unsigned long timeoutMs = 0;
        if (!ReadAgentQuestion(std::string(buffer, read), image, timeoutMs)) break;
        const std::string answer = AgentAnswer(survey.Look(Wide(image), timeoutMs));
        DWORD written = 0;
        if (!WriteFile(pipe.Get(), answer.data(), static_cast<DWORD>(answer.size()), &written, nullptr)) break;
    }
    return kExitSuccess;
}

}  // namespace cli
