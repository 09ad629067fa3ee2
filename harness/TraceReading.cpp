/*
 * Boils a recorded list of port accesses down to values, counts or text that a test can compare.
 * Each function walks the trace once, oldest entry first, and keeps its state in local variables.
 * Writes to the data port have meaning only through the index write before them, so the order of
 * entries matters.
 */
#include "TraceReading.h"

#include <stdio.h>

#include <map>

namespace clitest {

using simboard::Direction;
using simboard::TraceEntry;

namespace {
const uint16_t kIndexPort = 0x2E;
const uint16_t kDataPort = 0x2F;
}  // namespace

std::vector<uint8_t> RegisterWrites(const std::vector<TraceEntry> &trace, uint8_t reg, uint32_t process) {
    std::map<uint32_t, int> lastIndex;  // per process: the register its last index write chose
    std::vector<uint8_t> values;
    for (const TraceEntry &entry : trace) {
        if (process && entry.process != process) continue;
        if (entry.direction != Direction::Write) continue;
        // An index write holds until the same process makes another: W2E=10 W2F=01 W2F=02 gives 01
        // and 02 for register 0x10. A data write with no index write before it is skipped.
        if (entry.port == kIndexPort) lastIndex[entry.process] = entry.value;
        else if (entry.port == kDataPort && lastIndex.count(entry.process) && lastIndex[entry.process] == reg)
            values.push_back(entry.value);
    }
    return values;
}

size_t AccessesBy(const std::vector<TraceEntry> &trace, uint32_t process) {
    size_t count = 0;
    for (const TraceEntry &entry : trace) count += entry.process == process;
    return count;
}

size_t CutSequences(const std::vector<TraceEntry> &trace) {
    // A sequence opens with two unlock keys and closes with the lock key, all on the index port.
    uint32_t owner = 0;
    // Unlock keys seen in a row; any other index write starts the count again.
    int keys = 0;
    bool cut = false;
    size_t cutCount = 0;
    for (const TraceEntry &entry : trace) {
        // Stands before the port and direction test, so another process's read or data write cuts
        // the sequence too.
        if (owner && entry.process != owner) cut = true;
        if (entry.direction != Direction::Write || entry.port != kIndexPort) continue;
        if (!owner) {
            keys = entry.value == 0x87 ? keys + 1 : 0;
            if (keys == 2) {
                // The writer of the second key owns the sequence, and only its lock key closes it.
                owner = entry.process;
                cut = false;
            }
        } else if (entry.value == 0xAA && entry.process == owner) {
            // Adds 0 or 1, so a sequence cut several times counts once; one that is never locked
            // is not counted.
            cutCount += cut;
            owner = 0;
            keys = 0;
        }
    }
    return cutCount;
}

std::string Describe(const std::vector<TraceEntry> &trace, uint32_t process) {
    std::string text;
    for (const TraceEntry &entry : trace) {
        if (process && entry.process != process) continue;
        // An item such as " W2E=87" takes 7 characters and the terminator.
        char item[16];
        snprintf(item, sizeof item, "%s%c%02X=%02X", text.empty() ? "" : " ",
                 entry.direction == Direction::Write ? 'W' : 'R', entry.port, entry.value);
        text += item;
    }
    return text;
}

}  // namespace clitest
