// What one keep-alive round costs the processor: the core's whole round on
// the real library and simulated board, with a process, a file and the
// memory check and a metrics file, beside the library calls such a round
// makes, timed alone, so that the ratio shows what the round adds to them.
#pragma once

#include <string>

// `rounds` rounds of each, also with a repair configured and none running;
// false when the board or a check fails.
bool BenchRoundCpu(const std::wstring &folder, int rounds);

// `runs` times: a round whose process check fails starts a repair command;
// how long until the round has it under way, and until the program acts.
bool BenchRepairStart(const std::wstring &folder, int runs);
