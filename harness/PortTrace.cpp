/*
 * Turns the board's trace entries into comparable port accesses, and builds the access sequences
 * that register operations and the chip ID read are expected to make. SequencesOf() cuts one
 * process's accesses at the unlock and lock keys, and IsWholeOperation() checks such a piece by
 * rebuilding it from its own values. RegisterWrites() works on the trace directly and follows the
 * index writes to find which register each data write reached.
 */
#include "PortTrace.h"

#include <map>

#include "ChipModel.h"

namespace testsupport {

namespace {

Sequence Opening() {
    return {Out(chip::kIndexPort, chip::kUnlockKey), Out(chip::kIndexPort, chip::kUnlockKey),
            Out(chip::kIndexPort, chip::kDeviceSelect), Out(chip::kDataPort, chip::kWatchdogDevice)};
}

// Takes its argument by value, so the lock key is added to a copy and the caller's sequence stays
// unchanged.
Sequence Closed(Sequence sequence) {
    sequence.push_back(Out(chip::kIndexPort, chip::kLockKey));
    return sequence;
}

PortAccess AccessOf(const simboard::TraceEntry &entry) { return {entry.direction, entry.port, entry.value}; }

}  // namespace

std::ostream &operator<<(std::ostream &os, const PortAccess &a) {
    // The value is written digit by digit because a uint8_t would print as a character. Out(0x2E,
    // 0x87) gives "out 0x87 -> 0x2e" on a stream with default flags, which is set back to decimal
    // afterwards.
    const char *hex = "0123456789ABCDEF";
    const bool write = a.direction == simboard::Direction::Write;
    return os << (write ? "out 0x" : "in 0x") << hex[a.value >> 4] << hex[a.value & 15]
              << (write ? " -> 0x" : " <- 0x") << std::hex << a.port << std::dec;
}

Sequence ReadSequence(uint8_t reg, uint8_t value) {
    Sequence sequence = Opening();
    sequence.push_back(Out(chip::kIndexPort, reg));
    sequence.push_back(In(chip::kDataPort, value));
    return Closed(sequence);
}

Sequence ModifySequence(uint8_t reg, uint8_t before, uint8_t after) {
    Sequence sequence = Opening();
    sequence.push_back(Out(chip::kIndexPort, reg));
    sequence.push_back(In(chip::kDataPort, before));
    sequence.push_back(Out(chip::kIndexPort, reg));
    sequence.push_back(Out(chip::kDataPort, after));
    return Closed(sequence);
}

Sequence WriteSequence(uint8_t reg, uint8_t value) {
    Sequence sequence = Opening();
    sequence.push_back(Out(chip::kIndexPort, reg));
    sequence.push_back(Out(chip::kDataPort, value));
    return Closed(sequence);
}

// Doesn't use Opening(), since no device is selected here. The ID is read high byte first: 0x1234
// gives 0x12, then 0x34.
Sequence ChipIdSequence(uint16_t id) {
    return Closed({Out(chip::kIndexPort, chip::kUnlockKey), Out(chip::kIndexPort, chip::kUnlockKey),
                   Out(chip::kIndexPort, chip::kChipIdHigh), In(chip::kDataPort, static_cast<uint8_t>(id >> 8)),
                   Out(chip::kIndexPort, chip::kChipIdLow), In(chip::kDataPort, static_cast<uint8_t>(id & 0xFF))});
}

Sequence Joined(std::initializer_list<Sequence> sequences) {
    Sequence joined;
    for (const Sequence &sequence : sequences) joined.insert(joined.end(), sequence.begin(), sequence.end());
    return joined;
}

Sequence Accesses(const std::vector<simboard::TraceEntry> &trace, uint32_t process) {
    Sequence accesses;
    for (const simboard::TraceEntry &entry : trace)
        if (!process || entry.process == process) accesses.push_back(AccessOf(entry));
    return accesses;
}

size_t AccessesBy(const std::vector<simboard::TraceEntry> &trace, uint32_t process) {
    size_t count = 0;
    // Adds 1 for each match. Unlike in Accesses(), process 0 is no wildcard here.
    for (const simboard::TraceEntry &entry : trace) count += entry.process == process;
    return count;
}

// Other processes' entries are passed over before the open state is looked at, so accesses mixed
// in by them neither split nor end a sequence. A sequence without its lock key at the end of the
// trace is returned as far as it goes.
std::vector<Sequence> SequencesOf(const std::vector<simboard::TraceEntry> &trace, uint32_t process, size_t from) {
    std::vector<Sequence> sequences;
    bool open = false;
    for (size_t i = from; i < trace.size(); ++i) {
        if (trace[i].process != process) continue;
        const PortAccess access = AccessOf(trace[i]);
        if (!open) {
            if (!(access == Out(chip::kIndexPort, chip::kUnlockKey))) continue;
            sequences.emplace_back();
            open = true;
        }
        sequences.back().push_back(access);
        if (access == Out(chip::kIndexPort, chip::kLockKey)) open = false;
    }
    return sequences;
}

bool IsWholeOperation(const Sequence &sequence) {
    // An ID read has seven accesses, as many as a register read or write, so its length alone
    // doesn't settle it. The ID is rebuilt from the bytes at 3 and 5 (0x12 and 0x34 give 0x1234)
    // and the whole sequence compared; the size checks come first to keep both indexes in range.
    if (sequence.size() == ChipIdSequence(0).size() && sequence.size() > 5 &&
        sequence == ChipIdSequence(static_cast<uint16_t>(sequence[3].value << 8 | sequence[5].value)))
        return true;
    const size_t opening = Opening().size();
    if (sequence.size() < opening + 3) return false;
    // The register number follows the four opening accesses, and the first data value follows it.
    // The last value stands just before the lock key. An access cut in anywhere makes all three
    // comparisons fail.
    const uint8_t reg = sequence[opening].value;
    const uint8_t first = sequence[opening + 1].value;
    const uint8_t last = sequence[sequence.size() - 2].value;
    return sequence == ReadSequence(reg, first) || sequence == ModifySequence(reg, first, last) ||
           sequence == WriteSequence(reg, first);
}

bool WritesRegister(const Sequence &sequence) {
    // The opening is left out because it writes the device number to the data port.
    for (size_t i = Opening().size(); i < sequence.size(); ++i)
        if (sequence[i].direction == simboard::Direction::Write && sequence[i].port == chip::kDataPort) return true;
    return false;
}

std::vector<uint8_t> RegisterWrites(const std::vector<simboard::TraceEntry> &trace, uint8_t reg, uint32_t process) {
    std::map<uint32_t, int> lastIndex;  // per process: the register its last index write chose
    std::vector<uint8_t> values;
    for (const simboard::TraceEntry &entry : trace) {
        if (process && entry.process != process) continue;
        if (entry.direction != simboard::Direction::Write) continue;
        // Keys and the device selection pass through the index port too, so each replaces the
        // remembered index; a data write counts only if the same process's latest index write was
        // reg. With reg 0x30, index 0x30 and then data 0x01 adds 0x01, even if another process
        // writes a different index in between.
        if (entry.port == chip::kIndexPort) lastIndex[entry.process] = entry.value;
        else if (entry.port == chip::kDataPort && lastIndex.count(entry.process) && lastIndex[entry.process] == reg)
            values.push_back(entry.value);
    }
    return values;
}

}  // namespace testsupport
