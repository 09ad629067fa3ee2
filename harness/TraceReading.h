// Reading the simulated board's trace the way the chip sees it: which
// registers each process wrote, and whether sequences overlapped.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "SimBoard.h"

namespace clitest {

// Values written to watchdog register `reg`, oldest first; `process` 0 means any.
std::vector<uint8_t> RegisterWrites(const std::vector<simboard::TraceEntry> &trace, uint8_t reg,
                                    uint32_t process = 0);

// Accesses made by `process`.
size_t AccessesBy(const std::vector<simboard::TraceEntry> &trace, uint32_t process);

// Sequences, unlock to lock, that some other process's access cut into.
size_t CutSequences(const std::vector<simboard::TraceEntry> &trace);

// Every access of `process` as text, e.g. "W2E=87 R2F=05", to compare with an expected run.
std::string Describe(const std::vector<simboard::TraceEntry> &trace, uint32_t process = 0);

}  // namespace clitest
