#include "KeepAlive/Repair/AppRestart.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "KeepAlive/Checks/ProcessList.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

namespace {

struct ProcessEntry {
    DWORD id;
    DWORD parent;
    std::wstring image;
};

std::vector<ProcessEntry> Processes() {
    std::vector<ProcessEntry> processes;
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) return processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    return processes;
}

// When a process was created (FILETIME); 0 when it cannot be told.
unsigned long long CreatedAt(DWORD id) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    FILETIME created, exited, kernel, user;
    if (!process.Valid() || !GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The named processes and, generation by generation, what they started. A
// process whose parent id names one of them is its child only when it was
// made later: an ended parent's id may since be another's.
std::vector<DWORD> TreesOf(const std::vector<ProcessEntry> &processes, const ProgramMatch &program,
                           unsigned long sessionId) {
    const DWORD self = GetCurrentProcessId();
    std::vector<DWORD> ids;
    for (const ProcessEntry &process : processes) {
        DWORD session = 0;
        if (process.id != self && program.ImageMatches(process.image) &&
            ProcessIdToSessionId(process.id, &session) && session == sessionId && program.Runs(process.id))
            ids.push_back(process.id);
    }
    for (size_t next = 0; next < ids.size(); ++next) {
        const unsigned long long parentMade = CreatedAt(ids[next]);
        for (const ProcessEntry &process : processes) {
            if (process.parent != ids[next] || process.id == self) continue;
            bool known = false;
            for (DWORD id : ids) known = known || id == process.id;
            const unsigned long long made = CreatedAt(process.id);
            if (!known && parentMade && made >= parentMade) ids.push_back(process.id);
        }
    }
    return ids;
}

}  // namespace

void EndProgram(const std::wstring &program, unsigned long sessionId, unsigned long waitMs, const StopSignal &stop) {
    std::vector<HANDLE> ending;
    for (DWORD id : TreesOf(Processes(), ProgramMatch(program), sessionId)) {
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
