// Which processes --restart-app ends before it starts the program again:
// those that run the program's very file in the session where it starts it
// again, and, generation by generation, what they started. Copies of the
// program at other paths, and other sessions' processes, are left alone.
// Plain facts in, so that the choice is tested as a table; Repair/
// AppRestart.cpp reads them from the system.
#pragma once

#include <vector>

namespace cli {

struct ProcessFacts {
    unsigned long id;
    unsigned long parent;        // the id its maker had
    unsigned long session;
    bool runsProgram;            // its image is the program's file itself
    unsigned long long created;  // when it was made (FILETIME); 0 when it cannot be told
};

// The ids to end, the program's processes first; never `self`. A process is
// a child only when it was made after the process its parent id names: an
// ended parent's id may since be another's.
std::vector<unsigned long> ProcessesToEnd(const std::vector<ProcessFacts> &processes, unsigned long session,
                                          unsigned long self);

}  // namespace cli
