// Whether processes with given image names run: one snapshot of the
// system's process list for all names.
#pragma once

#include <string>
#include <vector>

namespace cli {

// running[i] says whether a process with image name names[i] (case-insensitive,
// e.g. "hmi.exe") runs. False, with `error` set, when the list cannot be taken.
bool FindProcesses(const std::vector<std::string> &names, std::vector<bool> &running, unsigned long &error);

}  // namespace cli
