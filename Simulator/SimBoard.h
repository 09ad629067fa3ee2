// The simulated board as every process sees it: one chip in a file-backed
// shared mapping, guarded by a named mutex; both are named after the state
// file's path, so processes that name the same file share one chip.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ChipModel.h"

namespace simboard {

// Environment variable that names the state file; the default lies in the temp folder.
const wchar_t kStateVariable[] = L"TARROW_SIMBOARD_STATE";
// Without the variable, a file of this name beside the provider DLL names
// the state file on its first line (UTF-8): how a test reaches a process
// that does not inherit its environment, such as a service.
const wchar_t kStatePathFileName[] = L"SimBoard.statepath";

enum class Direction : uint8_t { Write = 0, Read = 1 };

struct TraceEntry {
    Direction direction;
    uint8_t value;   // the byte written, or the byte the port gave
    uint16_t port;
    uint32_t process;
};

struct Counters {
    uint32_t loads;             // provider attached to a process
    uint32_t freeLibraryUnloads;
    uint32_t exitDetaches;      // detached because its process ended
    uint32_t resets;            // time-out events
    uint32_t interleaved;       // accesses that cut into another process's sequence
    uint64_t traceTotal;        // accesses recorded since the trace was cleared
};

std::wstring DefaultStatePath();

class Board {
public:
    // Opens the board behind the state file, creating a fresh one when the
    // file is new. An empty path means the environment variable or the default.
    explicit Board(const std::wstring &path = std::wstring());
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    bool IsOpen() const { return m_state != nullptr; }
    const std::wstring &Path() const { return m_path; }

    // Provider side.
    void Out(uint16_t port, uint8_t value);
    uint16_t In(uint16_t port);  // sign-extended when that switch is on
    bool DriverOpen();
    void CountLoad();
    void CountDetach(bool byFreeLibrary);

    // Tools and tests.
    void Reset();  // power-on chip, present, driver open, real time, trace and counters cleared
    // The machine restarts, as after a time-out: the chip as chip::Restart
    // leaves it (count stopped, status bit kept); switches, clock, trace and
    // counters stay. Ending the programs that ran is left to the caller.
    void Reboot();
    uint8_t Register(uint8_t device, uint8_t reg);
    void SetRegister(uint8_t device, uint8_t reg, uint8_t value);  // raw, no side effects
    chip::ChipState Chip();
    void SetDriverOpen(bool open);
    void SetSignExtend(bool on);
    // Absent: the configuration ports read 0xFF and take no writes, as on a
    // board without the chip; the chip keeps its state meanwhile.
    void SetChipPresent(bool present);
    bool ChipPresent();
    bool SignExtend();
    Counters GetCounters();
    std::vector<TraceEntry> Trace();  // oldest first; at most the last kTraceCapacity
    void ClearTrace();                // also clears the interleave count
    void SetManualClock(bool manual);
    bool ManualClock();
    void Advance(uint64_t milliseconds);  // manual time only

    static const uint32_t kTraceCapacity = 1u << 20;

private:
    struct Shared;
    class Guard;
    void CatchUp();       // brings the chip's clock up to now, under the guard
    void PowerOnBoard();  // a fresh board, under the guard

    std::wstring m_path;
    void *m_file = nullptr;
    void *m_mapping = nullptr;
    void *m_mutex = nullptr;
    Shared *m_state = nullptr;
};

}  // namespace simboard
