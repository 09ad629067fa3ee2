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

struct RunningProcess {
    unsigned long id;
    std::wstring imageName;  // "hmi.exe"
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
    // A process with this image name, compared without case as Windows does.
    ProcessLookup Find(const std::wstring &imageName);

private:
    ProcessLister m_lister;
    bool m_taken = false;  // this round's list is taken, or failed
    bool m_listed = false;
    unsigned long m_error = 0;
    std::vector<RunningProcess> m_processes;
};

}  // namespace cli
