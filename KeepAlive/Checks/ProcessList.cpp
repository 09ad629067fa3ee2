/*
 * Decides whether a running process is the program a check names, by file name alone or by full
 * path, and finds it in a process snapshot. Find calls the lister once, then compares each entry's
 * image name first, which needs no system call; a process is opened only when its name fits and a
 * path must be compared too. Later lookups reuse the same entries until Forget, so a process
 * started since then is not seen.
 */
#include "KeepAlive/Checks/ProcessList.h"

#include <windows.h>
#include <tlhelp32.h>

#include "ToolBase/System/FolderJudge.h"
#include "ToolBase/System/UniqueHandle.h"

namespace cli {

namespace {

bool SameText(const std::wstring &a, const std::wstring &b) {
    // Ordinal, so the answer does not depend on the user's locale.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Full, without "..", and long ("C:\PROGRA~1\..." as "C:\Program Files\..."), as a process's image is named.
std::wstring NormalPath(const std::wstring &path) {
    const std::wstring full = FullPath(path);
    if (full.empty()) return path;
    wchar_t longer[MAX_PATH * 2];
    const DWORD length = GetLongPathNameW(full.c_str(), longer, MAX_PATH * 2);
    // The call returns 0 on failure, as for a file that does not exist, and the size needed when
    // the buffer is too small; either way the unexpanded full path is used.
    return length && length < MAX_PATH * 2 ? std::wstring(longer, length) : full;
}

std::wstring FileNameOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

ProgramMatch::ProgramMatch(const std::wstring &program) {
    // Any slash or backslash selects matching by path. ByPath reads m_path, so it must be set
    // before m_image is derived.
    if (program.find_first_of(L"\\/") != std::wstring::npos) m_path = NormalPath(program);
    m_image = FileNameOf(ByPath() ? m_path : program);
}

bool ProgramMatch::ImageMatches(const std::wstring &imageName) const { return SameText(imageName, m_image); }

bool ProgramMatch::Runs(void *process) const { return !ByPath() || RunsImage(ImagePathOf(process)); }

bool ProgramMatch::RunsImage(const std::wstring &imagePath) const {
    // The system names a process's image in full, long form already.
    return ImageMatches(FileNameOf(imagePath)) && (!ByPath() || SameText(imagePath, m_path));
}

bool ProgramMatch::Runs(unsigned long processId) const {
    if (!ByPath()) return true;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // A process that cannot be opened, or has already ended, counts as no match.
    return process.Valid() && Runs(process.Get());
}

std::wstring ImagePathOf(void *process) {
    wchar_t path[MAX_PATH * 2];
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &length)) return std::wstring();
    return std::wstring(path, length);
}

bool ListRunningProcesses(std::vector<RunningProcess> &processes, unsigned long &error) {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) {
        error = GetLastError();
        return false;
    }
    processes.clear();
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        processes.push_back({entry.th32ProcessID, entry.szExeFile, entry.th32ParentProcessID});
    return true;
}

ProcessLookup RoundProcessList::Find(const ProgramMatch &program) {
    // A list that could not be taken stays so for the round: one try a round.
    if (!m_taken) {
        m_taken = true;
        m_processes.clear();
        m_error = 0;
        m_listed = m_lister(m_processes, m_error);
    }
    if (!m_listed) return {false, m_error, false, 0};
    for (const RunningProcess &process : m_processes)
        if (program.ImageMatches(process.imageName) && program.Runs(process.id)) return {true, 0, true, process.id};
    return {true, 0, false, 0};
}

}  // namespace cli
