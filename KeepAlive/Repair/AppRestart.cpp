#include "KeepAlive/Repair/AppRestart.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "KeepAlive/Checks/ProcessList.h"
#include "KeepAlive/Core/RestartTargets.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

namespace {

// When a process was created (FILETIME); 0 when it cannot be told.
unsigned long long CreatedAt(DWORD id) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    FILETIME created, exited, kernel, user;
    if (!process.Valid() || !GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Every process, with what ProcessesToEnd needs to know of it.
std::vector<ProcessFacts> Processes(const ProgramMatch &program) {
    std::vector<ProcessFacts> processes;
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) return processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        DWORD session = 0xFFFFFFFF;
        ProcessIdToSessionId(entry.th32ProcessID, &session);
        const bool runs = program.ImageMatches(entry.szExeFile) && program.Runs(entry.th32ProcessID);
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, session, runs, CreatedAt(entry.th32ProcessID)});
    }
    return processes;
}

}  // namespace

void EndProgram(const std::wstring &program, unsigned long sessionId, unsigned long waitMs, const StopSignal &stop) {
    std::vector<HANDLE> ending;
    const ProgramMatch match(program);
    for (unsigned long id : ProcessesToEnd(Processes(match), sessionId, GetCurrentProcessId())) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process) continue;
        if (TerminateProcess(process, 1)) ending.push_back(process);
        else CloseHandle(process);
    }
    const unsigned long long deadline = GetTickCount64() + waitMs;
    for (HANDLE process : ending) {
        const unsigned long long now = GetTickCount64();
        if (now >= deadline) break;
        std::vector<HANDLE> waits(1, process);
        for (unsigned long i = 0; i < stop.count; ++i) waits.push_back(stop.events[i]);
        const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                                                  static_cast<DWORD>(deadline - now));
        if (wait != WAIT_OBJECT_0) break;  // a stop, or time is up
    }
    for (HANDLE process : ending) CloseHandle(process);
}

bool StartApp(UserProgramStarter &starter, const std::wstring &program, const std::wstring &arguments,
              std::string &why) {
    ProgramToStart request;
    request.program = program;
    request.arguments = arguments;
    StartedProgram started;
    return starter.Start(request, started, why);
}

}  // namespace cli
