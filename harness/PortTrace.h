// The port trace in one vocabulary for every test: accesses as the simulated
// board traced them, cut into configuration sequences (unlock keys to lock
// key), and builders named after the register operations, so an expected
// trace reads as the operations that make it. Failures print readably.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "SimBoard.h"

namespace testsupport {

struct PortAccess {
    simboard::Direction direction;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortAccess &other) const {
        return direction == other.direction && port == other.port && value == other.value;
    }
};
std::ostream &operator<<(std::ostream &os, const PortAccess &a);

inline PortAccess Out(uint16_t port, uint8_t value) { return {simboard::Direction::Write, port, value}; }
inline PortAccess In(uint16_t port, uint8_t value) { return {simboard::Direction::Read, port, value}; }

// One configuration sequence, or any run of accesses.
typedef std::vector<PortAccess> Sequence;

// The sequences the watchdog's register operations make: unlock, select
// device 8, the register access, lock.
Sequence ReadSequence(uint8_t reg, uint8_t value);
Sequence ModifySequence(uint8_t reg, uint8_t before, uint8_t after);  // read-modify-write
Sequence WriteSequence(uint8_t reg, uint8_t value);
// The tool's read of the chip's ID (global registers 0x20 and 0x21): unlock,
// both reads, lock; no device is selected.
Sequence ChipIdSequence(uint16_t id);
// Sequences one after the other.
Sequence Joined(std::initializer_list<Sequence> sequences);

// Accesses in the trace, oldest first; `process` 0 means any.
Sequence Accesses(const std::vector<simboard::TraceEntry> &trace, uint32_t process = 0);
inline Sequence Accesses(simboard::Board &board) { return Accesses(board.Trace()); }
size_t AccessesBy(const std::vector<simboard::TraceEntry> &trace, uint32_t process);

// Sequences of one process among the trace entries from position `from` on;
// an access before the first unlock key there (a sequence cut by `from`) is skipped.
std::vector<Sequence> SequencesOf(const std::vector<simboard::TraceEntry> &trace, uint32_t process,
                                  size_t from = 0);
// True when the sequence is one whole register operation on the watchdog
// device (a read, a read-modify-write or a write), or the tool's read of the
// chip's ID, with nothing cut into it.
bool IsWholeOperation(const Sequence &sequence);
// True when the sequence writes to a register (Set operations), not only reads it.
bool WritesRegister(const Sequence &sequence);

// Values written to watchdog register `reg`, oldest first; `process` 0 means any.
std::vector<uint8_t> RegisterWrites(const std::vector<simboard::TraceEntry> &trace, uint8_t reg,
                                    uint32_t process = 0);

}  // namespace testsupport
