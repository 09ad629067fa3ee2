/*
 * Cuts a port trace into one process's configuration sequences and builds the sequences expected
 * for a register read, modify or write. The builders share the same opening and closing accesses,
 * and IsWholeOperation() uses them to check a recorded sequence by building it again.
 */
#include "ConfigSessions.h"

#include "ChipModel.h"

namespace testsupport {

namespace {

Session Opening() {
    return {Out(chip::kIndexPort, chip::kUnlockKey), Out(chip::kIndexPort, chip::kUnlockKey),
            Out(chip::kIndexPort, chip::kDeviceSelect), Out(chip::kDataPort, chip::kWatchdogDevice)};
}

Session Closed(Session session) {
    session.push_back(Out(chip::kIndexPort, chip::kLockKey));
    return session;
}

}  // namespace

// A sequence opens at an unlock key and ends with the lock key; the second unlock key is stored
// like any other access. One that the trace ends before its lock key is still returned, without
// that key.
std::vector<Session> SessionsOf(const std::vector<simboard::TraceEntry> &trace, uint32_t processId, size_t from) {
    std::vector<Session> sessions;
    bool open = false;
    for (size_t i = from; i < trace.size(); ++i) {
        const simboard::TraceEntry &entry = trace[i];
        if (entry.process != processId) continue;
        const PortAccess access = {entry.direction, entry.port, entry.value};
        if (!open) {
            if (!(access == Out(chip::kIndexPort, chip::kUnlockKey))) continue;
            sessions.emplace_back();
            open = true;
        }
        sessions.back().push_back(access);
        if (access == Out(chip::kIndexPort, chip::kLockKey)) open = false;
    }
    return sessions;
}

bool WritesRegister(const Session &session) {
    const size_t opening = Opening().size();
    // Starts behind the opening, whose device choice is itself a write to the data port and would
    // otherwise count.
    for (size_t i = opening; i < session.size(); ++i)
        if (session[i].direction == simboard::Direction::Write && session[i].port == chip::kDataPort) return true;
    return false;
}

bool IsWholeOperation(const Session &session) {
    const size_t opening = Opening().size();
    // The shortest operation has 4 + 2 + 1 = 7 accesses, so the indexes below stay in range.
    if (session.size() < opening + 3) return false;
    const uint8_t reg = session[opening].value;
    const uint8_t first = session[opening + 1].value;
    // The access just before the lock key: in a modify sequence of nine this is index 7, the value
    // written back.
    const uint8_t last = session[session.size() - 2].value;
    return session == ReadSession(reg, first) || session == ModifySession(reg, first, last) ||
           session == WriteSession(reg, first);
}

Session ReadSession(uint8_t reg, uint8_t value) {
    Session session = Opening();
    session.push_back(Out(chip::kIndexPort, reg));
    session.push_back(In(chip::kDataPort, value));
    return Closed(session);
}

Session ModifySession(uint8_t reg, uint8_t before, uint8_t after) {
    Session session = Opening();
    session.push_back(Out(chip::kIndexPort, reg));
    session.push_back(In(chip::kDataPort, before));
    session.push_back(Out(chip::kIndexPort, reg));
    session.push_back(Out(chip::kDataPort, after));
    return Closed(session);
}

Session WriteSession(uint8_t reg, uint8_t value) {
    Session session = Opening();
    session.push_back(Out(chip::kIndexPort, reg));
    session.push_back(Out(chip::kDataPort, value));
    return Closed(session);
}

}  // namespace testsupport
