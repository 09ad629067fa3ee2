/*
 * Walks the process table breadth first: the program's own processes in the session seed a list,
 * and that list then serves as the queue from which descendants are found.
 */
#include "KeepAlive/Core/RestartTargets.h"

#include <algorithm>

namespace cli {

std::vector<unsigned long> ProcessesToEnd(const std::vector<ProcessFacts> &processes, unsigned long session,
                                          unsigned long self) {
    std::vector<const ProcessFacts *> ending;
    for (const ProcessFacts &process : processes)
        if (process.id != self && process.runsProgram && process.session == session) ending.push_back(&process);
    // The list grows inside this loop, so it goes by index and reads the size anew; push_back
    // could invalidate iterators.
    for (size_t next = 0; next < ending.size(); ++next) {
        const ProcessFacts &parent = *ending[next];
        for (const ProcessFacts &process : processes) {
            if (process.parent != parent.id || process.id == self) continue;
            const bool known = std::any_of(ending.begin(), ending.end(),
                                           [&](const ProcessFacts *seen) { return seen->id == process.id; });
            // `known` keeps ids unique and ends the walk even if parent ids form a ring; a parent
            // without a creation time gets no children.
            if (!known && parent.created && process.created >= parent.created) ending.push_back(&process);
        }
    }
    std::vector<unsigned long> ids;
    for (const ProcessFacts *process : ending) ids.push_back(process->id);
    return ids;
}

}  // namespace cli
