// Whether processes with given image names run. A process found once is
// watched through a handle to it, which costs one wait per round instead of
// a snapshot of the whole process list; while the handle is open its id
// cannot be reused, so the name it was found by still holds.
#pragma once

#include <string>
#include <vector>

namespace cli {

class ProcessWatch {
public:
    ProcessWatch() = default;
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch &) = delete;
    ProcessWatch &operator=(const ProcessWatch &) = delete;

    // running[i] says whether a process with image name names[i] (case-insensitive,
    // e.g. "hmi.exe") runs. False, with `error` set, when the list cannot be taken.
    // The same names are expected in every call.
    bool Find(const std::vector<std::string> &names, std::vector<bool> &running, unsigned long &error);

private:
    std::vector<void *> m_watched;  // per name: a process found by it, or null
};

}  // namespace cli
