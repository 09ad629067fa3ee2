// The port trace cut into configuration sequences (unlock keys to lock key)
// of one process, and the exact sequences the library's operations produce
// on the watchdog device, so a test can name the operation it expects.
#pragma once

#include <stdint.h>

#include <vector>

#include "PortTrace.h"
#include "SimBoard.h"

namespace testsupport {

typedef std::vector<PortAccess> Session;

// Sequences of one process among the trace entries from position `from` on;
// an access before the first unlock key there (a sequence cut by `from`) is skipped.
std::vector<Session> SessionsOf(const std::vector<simboard::TraceEntry> &trace, uint32_t processId,
                                size_t from = 0);

// True when the sequence writes to a register (Set operations), not only reads it.
bool WritesRegister(const Session &session);

// True when the sequence is one whole register operation on the watchdog
// device (a read, a read-modify-write or a write), with nothing cut into it.
bool IsWholeOperation(const Session &session);

Session ReadSession(uint8_t reg, uint8_t value);
Session ModifySession(uint8_t reg, uint8_t before, uint8_t after);
Session WriteSession(uint8_t reg, uint8_t value);

}  // namespace testsupport
