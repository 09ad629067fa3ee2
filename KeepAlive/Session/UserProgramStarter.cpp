/*
 * Starts a program either in the caller's own session or, for a process outside the user's
 * session, on the console user's desktop. Both ways build the command line, flags and startup data
 * with the same helpers and end in Keep, which hands the new process over to the caller. The
 * console way first needs the session, then its user's token, then an environment made from that
 * token; a failure at any of these steps sets why and returns before a process exists.
 */
#include "KeepAlive/Session/UserProgramStarter.h"

#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include <vector>

#include "KeepAlive/Health/HealthCheckTexts.h"

namespace cli {

namespace {

constexpr DWORD kNoSession = 0xFFFFFFFF;

std::wstring FolderOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// "PROGRAM" ARGUMENTS, writable as CreateProcess wants it.
std::vector<wchar_t> CommandLineOf(const ProgramToStart &request) {
    // The quotes keep a path with spaces together as the first argument. The arguments are
    // appended untouched, so any quoting inside them is the caller's.
    std::wstring line = L"\"" + request.program + L"\"";
    if (!request.arguments.empty()) line += L" " + request.arguments;
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    return writable;
}

DWORD CreationFlags(const ProgramToStart &request) {
    // CreateEnvironmentBlock makes a wide-character block, which would be read as ANSI without
    // this flag.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (!request.window) flags |= CREATE_NO_WINDOW;
    if (request.suspended) flags |= CREATE_SUSPENDED;
    return flags;
}

STARTUPINFOW StartupFor(const ProgramToStart &request, wchar_t *desktop) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop;
    if (!request.window) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    return startup;
}

void Keep(const PROCESS_INFORMATION &info, StartedProgram &started) {
    started.process.Reset(info.hProcess);
    started.thread.Reset(info.hThread);
    started.id = info.dwProcessId;
}

class AsSelf : public UserProgramStarter {
public:
    unsigned long SessionId() override {
        DWORD session = kNoSession;
        return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? session : kNoSession;
    }

    bool Start(const ProgramToStart &request, StartedProgram &started, std::string &why) override {
        std::vector<wchar_t> line = CommandLineOf(request);
        const std::wstring folder = request.folder.empty() ? FolderOf(request.program) : request.folder;
        STARTUPINFOW startup = StartupFor(request, nullptr);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessW(request.program.c_str(), line.data(), nullptr, nullptr, FALSE, CreationFlags(request),
                            nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
            why = WindowsErrorText(GetLastError());
            return false;
        }
        Keep(info, started);
        return true;
    }
};

class InConsoleSession : public UserProgramStarter {
public:
    unsigned long SessionId() override { return WTSGetActiveConsoleSessionId(); }

    bool Start(const ProgramToStart &request, StartedProgram &started, std::string &why) override {
        // Asked afresh, since the console can change hands after the caller's SessionId().
        const DWORD session = WTSGetActiveConsoleSessionId();
        if (session == kNoSession) {
            why = NobodyAtConsoleText();
            return false;
        }
        HANDLE rawToken = nullptr;
        if (!WTSQueryUserToken(session, &rawToken)) {
            const DWORD error = GetLastError();
            // No token: the session has no user (the logon screen).
            why = error == ERROR_NO_TOKEN ? NobodyAtConsoleText() : WindowsErrorText(error);
            return false;
        }
        Handle token(rawToken);
        // The user's own environment, not the service's (SYSTEM's %TEMP%, say).
        void *environment = nullptr;
        if (!CreateEnvironmentBlock(&environment, token.Get(), FALSE)) {
            why = WindowsErrorText(GetLastError());
            return false;
        }
        std::vector<wchar_t> line = CommandLineOf(request);
        const std::wstring folder = request.folder.empty() ? FolderOf(request.program) : request.folder;
        // The window station and desktop the user sees; an array, since lpDesktop takes a writable
        // pointer.
        wchar_t desktop[] = L"winsta0\\default";
        STARTUPINFOW startup = StartupFor(request, desktop);
        PROCESS_INFORMATION info = {};
        const BOOL made = CreateProcessAsUserW(token.Get(), request.program.c_str(), line.data(), nullptr, nullptr,
                                               FALSE, CreationFlags(request), environment,
                                               folder.empty() ? nullptr : folder.c_str(), &startup, &info);
        // Read before the cleanup, which may change the last error; the block itself is freed
        // whether or not the process was made.
        const DWORD error = GetLastError();
        DestroyEnvironmentBlock(environment);
        if (!made) {
            why = WindowsErrorText(error);
            return false;
        }
        Keep(info, started);
        return true;
    }
};

}  // namespace

std::unique_ptr<UserProgramStarter> StarterAsSelf() { return std::make_unique<AsSelf>(); }

std::unique_ptr<UserProgramStarter> StarterInConsoleSession() { return std::make_unique<InConsoleSession>(); }

}  // namespace cli
