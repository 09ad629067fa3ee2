// Port accesses as the simulated board traced them, in a form that reads
// like the expected sequence and prints readably when a test fails.
#pragma once

#include <stdint.h>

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

inline PortAccess Out(uint16_t port, uint8_t value) { return {simboard::Direction::Write, port, value}; }
inline PortAccess In(uint16_t port, uint8_t value) { return {simboard::Direction::Read, port, value}; }

inline std::vector<PortAccess> Accesses(simboard::Board &board) {
    std::vector<PortAccess> accesses;
    for (const simboard::TraceEntry &entry : board.Trace())
        accesses.push_back({entry.direction, entry.port, entry.value});
    return accesses;
}

inline std::ostream &operator<<(std::ostream &os, const PortAccess &a) {
    const char *hex = "0123456789ABCDEF";
    os << (a.direction == simboard::Direction::Write ? "out 0x" : "in 0x") << hex[a.value >> 4]
       << hex[a.value & 15] << (a.direction == simboard::Direction::Write ? " -> 0x" : " <- 0x") << std::hex
       << a.port << std::dec;
    return os;
}

}  // namespace testsupport
