// The running processes, from one snapshot of the system's process list
// that every process check of a round shares: taken when the first of them
// misses its process, kept for the rest of the round, and forgotten when the
// next round begins. Several processes missing then cost one snapshot a
// round, not one each.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

// A program as a check names it: by its image name alone ("hmi.exe"), which
// any program of that file name matches, whoever runs it from wherever; or
// by its full path, which only processes running that very file match.
class ProgramMatch {
public:
    // `program`: an image name, or a full path ("C:\Program Files\HMI\hmi.exe").
    explicit ProgramMatch(const std::wstring &program);
    bool ByPath() const { return !m_path.empty(); }
    // Compared without case, as Windows does.
    bool ImageMatches(const std::wstring &imageName) const;
    // A process of a matching image runs this program: its image is the
    // path (QueryFullProcessImageNameW), or the match is by name alone.
    bool Runs(void *process) const;
    bool Runs(unsigned long processId) const;
    // A process whose image's full path is known runs this program: its
    // file name matches, and, by path, the path itself.
    bool RunsImage(const std::wstring &imagePath) const;

private:
    std::wstring m_image;
    std::wstring m_path;  // full and long, or empty
};

// The full path of the file a process runs; empty when it cannot be told.
std::wstring ImagePathOf(void *process);

struct RunningProcess {
    unsigned long id;
    std::wstring imageName;  // "hmi.exe"
    unsigned long parent = 0;  // the id its maker had
};

// Every running process; false with the Windows error when the system does not say.
using ProcessLister = std::function<bool(std::vector<RunningProcess> &processes, unsigned long &error)>;
bool ListRunningProcesses(std::vector<RunningProcess> &processes, unsigned long &error);

struct ProcessLookup {
    bool listed;          // false: the list is unavailable, for `error`
    unsigned long error;
    bool found;           // a process with the image name runs
    unsigned long id;     // its id, when found
};

class RoundProcessList {
public:
    explicit RoundProcessList(ProcessLister lister = ListRunningProcesses) : m_lister(std::move(lister)) {}

    // A round begins: the next lookup lists the processes again.
    void Forget() { m_taken = false; }
    // A process of `program` (ProgramMatch), compared without case as Windows does.
    ProcessLookup Find(const ProgramMatch &program);

private:
    ProcessLister m_lister;
    bool m_taken = false;  // this round's list is taken, or failed
    bool m_listed = false;
    unsigned long m_error = 0;
    std::vector<RunningProcess> m_processes;
};

}  // namespace cli
