/*
 * Ends the processes of a program and starts it again, as two separate calls. EndProgram turns a
 * snapshot of the process list into facts, lets ProcessesToEnd choose from them, terminates the
 * chosen ones and waits on their handles. StartApp fills a request and passes on the starter's
 * answer.
 */
#include "KeepAlive/Repair/AppRestart.h"

#include <windows.h>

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
    // Joined into one number so that two times compare directly: high 1 and low 5 give 4294967301.
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Every process, with what ProcessesToEnd needs to know of it; none when
// the list is unavailable.
std::vector<ProcessFacts> Processes(const ProgramMatch &program) {
    std::vector<RunningProcess> running;
    unsigned long error = 0;
    std::vector<ProcessFacts> processes;
    if (!ListRunningProcesses(running, error)) return processes;
    for (const RunningProcess &process : running) {
        DWORD session = 0xFFFFFFFF;
        ProcessIdToSessionId(process.id, &session);
        // The image name is compared first, so only a process that matches by name gets the closer
        // look by its id.
        const bool runs = program.ImageMatches(process.imageName) && program.Runs(process.id);
        processes.push_back({process.id, process.parent, session, runs, CreatedAt(process.id)});
    }
    return processes;
}

}  // namespace

void EndProgram(const std::wstring &program, unsigned long sessionId, unsigned long waitMs, const StopSignal &stop) {
    std::vector<HANDLE> ending;
    const ProgramMatch match(program);
    for (unsigned long id : ProcessesToEnd(Processes(match), sessionId, GetCurrentProcessId())) {
        // SYNCHRONIZE is needed because the same handle is waited on below; while it stays open,
        // the id cannot pass to a new process.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process) continue;
        if (TerminateProcess(process, 1)) ending.push_back(process);
        else CloseHandle(process);
    }
    // One deadline for all: with waitMs 5000 and a first process gone after 2000, the second gets
    // at most 3000.
    const unsigned long long deadline = GetTickCount64() + waitMs;
    for (HANDLE process : ending) {
        const unsigned long long now = GetTickCount64();
        if (now >= deadline) break;
        // The process comes first, so WAIT_OBJECT_0 means that it is gone, even when a stop is set
        // at the same moment.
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
